/*
 * Turns paths without extension into engine objects, read from files below a root folder. A path
 * is matched to candidates, pairs of a file and a registered loader; the loader decodes the file's
 * bytes, and the result is cached under that pair, so a later load of it gives the same object.
 * The loader functions in the first half do the decoding and report bad content by throwing an
 * error that names the resource. Asynchronous loads take the same route in two steps: a task reads
 * the bytes, then the main thread decodes them in a later frame, when the pump runs. The order in
 * which loaders are registered matters, since it decides which kind wins when no type is asked
 * for.
 */
#include "platform/store/ResourceStore.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/render/PngFile.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TemplateReader.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

namespace fs = std::filesystem;

namespace {

// The store path carries no extension, so it is put back here: path "ui/logo" with ".png" is
// reported as resource 'ui/logo.png'. Being noreturn, it lets callers end a catch block with it
// and return nothing.
[[noreturn]] void Malformed(const ResourceStore::File& file, const std::string& reason) {
    throw std::runtime_error("resource '" + file.storePath + file.extension + "': " + reason);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The match is exact, so "Point" is refused, as is a value that is not a string; the message shows
// the value as it stands in the JSON.
FilterMode ReadFilter(const nlohmann::json& value, const std::string& where, const std::string& what) {
    if (value == "point") return FilterMode::Point;
    if (value == "bilinear") return FilterMode::Bilinear;
    throw std::runtime_error("resource '" + where + "': " + what + " must be \"point\" or \"bilinear\", got " +
                             value.dump());
}

// The filter of a picture file: its folder's pictures.json, {"filter": "point",
// "files": {"logo": "bilinear"}}, names without extension; bilinear without one.
FilterMode PictureFilter(const ResourceStore::File& file) {
    if (file.fullPath.empty()) return FilterMode::Bilinear;  // not from the store's folders
    const fs::path settings = fs::path(file.fullPath).parent_path() / PICTURE_SETTINGS_FILE;
    std::error_code ignored;
    if (!fs::is_regular_file(settings, ignored)) return FilterMode::Bilinear;
    // Built from the store path and not the disk path, so that errors name the settings file the
    // way resources are named.
    const std::string where = (fs::path(file.storePath).parent_path() / PICTURE_SETTINGS_FILE).generic_string();
    std::ifstream in(settings, std::ios::binary);
    // With exceptions turned off, a syntax error gives a discarded value. That is not an object,
    // so broken JSON and JSON of another kind both end in the error below.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) throw std::runtime_error("resource '" + where + "': not a JSON object");
    const std::string name = fs::path(file.storePath).filename().string();
    if (doc.contains("files")) {
        if (!doc["files"].is_object()) throw std::runtime_error("resource '" + where + "': 'files' must be an object");
        // A picture's own entry goes before the folder's filter. With the settings shown above,
        // "logo" is bilinear and its neighbours are point.
        if (doc["files"].contains(name)) return ReadFilter(doc["files"][name], where, "files['" + name + "']");
    }
    return doc.contains("filter") ? ReadFilter(doc["filter"], where, "'filter'") : FilterMode::Bilinear;
}

std::shared_ptr<EngineObject> LoadPng(const ResourceStore::File& file) {
    RgbaImage decoded;
    try {
        decoded = DecodePng(file.bytes);
    } catch (const std::runtime_error& e) {
        Malformed(file, std::string("not a readable PNG (") + e.what() + ")");
    }
    auto texture = std::make_shared<Texture2D>();
    texture->width = decoded.width;
    texture->height = decoded.height;
    texture->pixels = std::move(decoded.pixels);
    // Kept outside the try block: an error in the folder's settings file must keep its own text
    // and not be reported as an unreadable PNG.
    texture->filterMode = PictureFilter(file);
    texture->SetName(fs::path(file.storePath).filename().string());
    return texture;
}

std::shared_ptr<EngineObject> LoadAudio(const ResourceStore::File& file) {
    auto clip = DecodeAudioClip(file.bytes, "resource '" + file.storePath + file.extension + "'");
    clip->SetName(fs::path(file.storePath).filename().string());
    return clip;
}

// Syntax errors only. The document may still be any kind of JSON value, so callers read its fields
// inside their own try block or test for an object first.
nlohmann::json ParseJson(const ResourceStore::File& file) {
    try {
        return nlohmann::json::parse(file.bytes);
    } catch (const nlohmann::json::exception& e) {
        Malformed(file, std::string("malformed JSON: ") + e.what());
    }
}

// Sets width to the count of numbers a key's value must have. It is 0 for sprite, whose keys carry
// a name, and the 1 for active goes unused by the loader below, which reads a boolean. An unknown
// name throws, and LoadAnimation adds the file's name to that error.
AnimationClip::Property CurveProperty(const std::string& name, int& width) {
    using P = AnimationClip::Property;
    static const struct {
        const char* name;
        P property;
        int width;
    } properties[] = {{"position", P::Position, 3}, {"anchoredPosition", P::AnchoredPosition, 2},
                      {"rotation", P::Rotation, 3}, {"scale", P::Scale, 3},
                      {"color", P::Color, 4},       {"sprite", P::Sprite, 0},
                      {"active", P::Active, 1}};
    for (auto& p : properties)
        if (name == p.name) {
            width = p.width;
            return p.property;
        }
    throw std::invalid_argument("unknown property '" + name +
                                "' (position, anchoredPosition, rotation, scale, color, sprite, active)");
}

std::shared_ptr<EngineObject> LoadAnimation(const ResourceStore::File& file) {
    auto doc = ParseJson(file);
    auto clip = std::make_shared<AnimationClip>();
    // Catches std::exception because two families arrive here: the JSON library's errors for
    // missing or mistyped fields, and the invalid_argument thrown by the checks below and by
    // CurveProperty.
    try {
        clip->length = doc.value("length", 0.0f);
        clip->frameRate = doc.value("frameRate", 60.0f);
        clip->loop = doc.value("loop", false);
        for (auto& c : doc.value("curves", nlohmann::json::array())) {
            AnimationClip::Curve curve;
            curve.path = c.value("path", std::string());
            int width = 0;
            curve.property = CurveProperty(c.at("property").get<std::string>(), width);
            for (auto& k : c.at("keys")) {
                AnimationClip::Key key;
                key.time = k.at("time").get<float>();
                if (curve.property == AnimationClip::Property::Sprite) {
                    key.sprite = k.at("sprite").get<std::string>();
                } else if (curve.property == AnimationClip::Property::Active) {
                    // Must be a JSON true or false, since the library refuses to convert a number
                    // to bool; it is stored as 1 or 0 in x.
                    key.value.x = k.at("value").get<bool>() ? 1.0f : 0.0f;
                } else {
                    auto& v = k.at("value");
                    if (!v.is_array() || static_cast<int>(v.size()) != width)
                        throw std::invalid_argument("a key's value must be an array of " + std::to_string(width) +
                                                    " numbers");
                    for (int i = 0; i < width; ++i) key.value[i] = v[static_cast<size_t>(i)].get<float>();
                }
                // Equal times pass, so two keys may share a moment: 0, 0.5, 0.5 is accepted, while
                // 0, 0.5, 0.4 is refused.
                if (!curve.keys.empty() && key.time < curve.keys.back().time)
                    throw std::invalid_argument("keys must be in ascending time");
                curve.keys.push_back(std::move(key));
            }
            // Has to come before the length is worked out, because back() on an empty list is
            // undefined.
            if (curve.keys.empty()) throw std::invalid_argument("a curve needs at least one key");
            // The written length is a minimum. A length of 1 with a last key at 1.5 gives 1.5,
            // while a length of 3 with the same key stays 3.
            clip->length = std::max(clip->length, curve.keys.back().time);
            clip->curves.push_back(std::move(curve));
        }
    } catch (const std::exception& e) {
        Malformed(file, std::string("animation clip: ") + e.what());
    }
    clip->SetName(fs::path(file.storePath).filename().string());
    return clip;
}

// The name is required for each state, while a missing clip or defaultState becomes an empty
// string.
std::shared_ptr<EngineObject> LoadController(const ResourceStore::File& file) {
    auto doc = ParseJson(file);
    auto controller = std::make_shared<AnimatorController>();
    try {
        controller->defaultState = doc.value("defaultState", std::string());
        for (auto& s : doc.value("states", nlohmann::json::array()))
            controller->states.push_back({s.at("name").get<std::string>(), s.value("clip", std::string())});
    } catch (const nlohmann::json::exception& e) {
        Malformed(file, std::string("animator controller: ") + e.what());
    }
    controller->SetName(fs::path(file.storePath).filename().string());
    return controller;
}

// Reads a video described as a frame rate and a list of frame names. Only the names are kept here;
// the frames themselves are not loaded.
std::shared_ptr<EngineObject> LoadVideo(const ResourceStore::File& file) {
    auto doc = ParseJson(file);
    auto video = std::make_shared<VideoClip>();
    try {
        video->frameRate = doc.at("frameRate").get<float>();
        if (!(video->frameRate > 0)) throw std::invalid_argument("frameRate must be above 0");
        video->frames = doc.at("frames").get<std::vector<std::string>>();
    } catch (const std::exception& e) {
        Malformed(file, std::string("video: ") + e.what());
    }
    video->originalPath = file.fullPath;
    // The size of the description file, not of the frames it lists.
    video->byteSize = file.bytes.size();
    video->SetName(fs::path(file.storePath).filename().string());
    return video;
}

std::shared_ptr<EngineObject> LoadRenderTexture(const ResourceStore::File& file) {
    auto doc = ParseJson(file);
    int width = 0, height = 0, depth = 0;
    try {
        width = doc.at("width").get<int>();
        height = doc.at("height").get<int>();
        depth = doc.value("depth", 0);
    } catch (const std::exception& e) {
        Malformed(file, std::string("render texture: ") + e.what());
    }
    // Checked before the texture is made, because its constructor turns the sizes into unsigned
    // numbers and a negative one would become huge. The largest size allowed, 16384 by 16384,
    // already takes 1,073,741,824 pixel elements.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        Malformed(file, "render texture: width and height must be 1 to 16384");
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        Malformed(file, "render texture: depth must be 0, 16, 24 or 32");
    auto texture = std::make_shared<RenderTexture>(width, height, depth);
    texture->SetName(fs::path(file.storePath).filename().string());
    return texture;
}

// A ".sprite" file: a rectangle of a picture of this store, with borders.
std::shared_ptr<Sprite> LoadSpriteDescription(const ResourceStore::File& file, ResourceStore& store) {
    auto doc = ParseJson(file);
    // Read as doubles and kept only within a float's range: converting a number
    // past it is undefined, and an infinite size or scale would reach drawing.
    auto asFloat = [](const nlohmann::json& n) -> std::optional<float> {
        // Asking the library for a double from another kind of value would throw its own
        // exception, which nothing in this function turns into a message naming the file.
        if (!n.is_number()) return std::nullopt;
        const double d = n.get<double>();
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
        return static_cast<float>(d);
    };
    // Gives the fallback when the key is absent. Elements that asFloat refuses are skipped, so a
    // wrong count and a bad element are both caught by the size test: [0, 0, "a", 8] reads three
    // of four and fails.
    auto numbers = [&](const char* key, size_t count, std::vector<float> fallback) {
        if (!doc.contains(key)) return fallback;
        const auto& v = doc[key];
        std::vector<float> read;
        if (v.is_array() && v.size() == count)
            for (const auto& n : v)
                if (auto f = asFloat(n)) read.push_back(*f);
        if (read.size() != count)
            Malformed(file, "sprite: '" + std::string(key) + "' must be " + std::to_string(count) +
                                " numbers, each within a float's range");
        return read;
    };
    if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string())
        Malformed(file, "sprite: 'texture' must name a picture of the store");
    const std::string texturePath = doc["texture"].get<std::string>();
    // Goes back through the store, so sprites cut from one picture share its cached texture. A
    // picture that exists but cannot be decoded throws here under its own name; null means that
    // none was found.
    auto texture = store.Load<Texture2D>(texturePath);
    if (!texture) Malformed(file, "sprite: texture '" + texturePath + "' is not a picture of the store");
    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    auto rect = numbers("rect", 4, {0.0f, 0.0f, tw, th});
    auto border = numbers("border", 4, {0.0f, 0.0f, 0.0f, 0.0f});
    auto pivot = numbers("pivot", 2, {0.5f, 0.5f});
    float pixelsPerUnit = 100.0f;
    if (doc.contains("pixelsPerUnit")) {
        auto read = asFloat(doc["pixelsPerUnit"]);
        if (!read || !(*read > 0.0f))
            Malformed(file, "sprite: 'pixelsPerUnit' must be a number above 0 and within a float's range");
        pixelsPerUnit = *read;
    }
    // Touching the edge is allowed. On a picture 64 wide, x 32 with width 32 ends at 64 and
    // passes, while x 33 ends at 65 and fails.
    if (rect[0] < 0 || rect[1] < 0 || rect[2] <= 0 || rect[3] <= 0 || rect[0] + rect[2] > tw || rect[1] + rect[3] > th)
        Malformed(file, "sprite: 'rect' must lie inside the " + std::to_string(texture->width) + "x" +
                            std::to_string(texture->height) + " texture");
    // Borders 0 and 2 share the width, 1 and 3 the height. They may use it up entirely: 5 and 5
    // fit a rectangle 10 wide, 5 and 6 do not.
    if (std::any_of(border.begin(), border.end(), [](float b) { return b < 0; }) || border[0] + border[2] > rect[2] ||
        border[1] + border[3] > rect[3])
        Malformed(file, "sprite: 'border' must be 0 or more and fit inside the rectangle");
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->x = rect[0];
    sprite->y = rect[1];
    sprite->width = rect[2];
    sprite->height = rect[3];
    sprite->border = {border[0], border[1], border[2], border[3]};
    sprite->pivot = {pivot[0], pivot[1]};
    sprite->pixelsPerUnit = pixelsPerUnit;
    // Without a filter of its own the sprite takes the picture's, which may come from the picture
    // folder's settings.
    sprite->filterMode =
        doc.contains("filter") ? ReadFilter(doc["filter"], file.storePath + file.extension, "sprite: 'filter'") : texture->filterMode;
    sprite->SetName(fs::path(file.storePath).filename().string());
    return sprite;
}

}  // namespace

// Starts with every element 0, four to a pixel. The sizes are widened before multiplying, since
// the product of two ints could overflow.
RenderTexture::RenderTexture(int w, int h, int d) : depth(d) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
}

// While the root comes from the application, each call compares it with the current resources path
// and switches when that has changed, which empties the cache. After a caller's own SetRoot the
// path is no longer followed, until Reset.
ResourceStore& ResourceStore::Instance() {
    // Never destroyed, like the scenes: templates it caches carry components.
    static ResourceStore& store = *new ResourceStore;
    const auto& appRoot = ApplicationInfo::Current().resourcesPath;
    if (store.rootFromApplication && store.root != appRoot) {
        store.SetRoot(appRoot);
        // SetRoot has just cleared this flag, as it does for a root chosen by a caller; without
        // setting it again, later path changes would be missed.
        store.rootFromApplication = true;
    }
    return store;
}

ResourceStore::ResourceStore() : rootFromApplication(true) { RegisterBuiltIns(); }

ResourceStore::ResourceStore(std::string root) : root(std::move(root)) { RegisterBuiltIns(); }

ResourceStore::~ResourceStore() {
    // A future that was never set or has been moved from is not valid, and waiting on it would be
    // undefined.
    for (auto& p : pending)
        if (p.contents.valid()) p.contents.wait();
}

// The cache goes with the old root, but asynchronous loads already started keep the files they
// found there and still finish from them.
void ResourceStore::SetRoot(std::string value) {
    root = std::move(value);
    rootFromApplication = false;
    ClearCache();
}

void ResourceStore::ClearCache() { cache.clear(); }

// Registered loaders stay. Pending requests are dropped without being marked done, and destroying
// their futures waits for reads still running. The flag makes the next Instance call take the
// application's path again.
void ResourceStore::Reset() {
    pending.clear();
    cache.clear();
    root.clear();
    rootFromApplication = true;
}

// Extensions include the dot and are stored in lower case, because lookups lower theirs before
// comparing. A loader's index is part of the cache key and its rank in untyped loads, so entries
// may be added at the end but not moved or removed.
void ResourceStore::RegisterLoader(std::vector<std::string> extensions, AssetType produces, Loader loader, bool readsBytes) {
    for (auto& e : extensions) e = Lower(e);
    loaders.push_back({std::move(extensions), produces, std::move(loader), readsBytes});
}

bool ResourceStore::HasLoader(std::string_view extension, const AssetType& produces) const {
    std::string e = Lower(std::string(extension));
    // The type must be the very one registered; a loader for a derived or base type does not
    // count.
    for (auto& l : loaders)
        if (l.produces == produces && std::find(l.extensions.begin(), l.extensions.end(), e) != l.extensions.end())
            return true;
    return false;
}

bool ResourceStore::ReadsExtension(std::string_view extension) const {
    std::string e = Lower(std::string(extension));
    for (auto& l : loaders)
        if (std::find(l.extensions.begin(), l.extensions.end(), e) != l.extensions.end()) return true;
    return false;
}

// The order here is the priority of untyped loads. Templates come first, and for a ".png" the
// texture comes before the sprite.
void ResourceStore::RegisterBuiltIns() {
    // Fits loaders that need only the file to the registered signature, which also passes the way
    // to load the same file as another type.
    auto plain = [](std::shared_ptr<EngineObject> (*fn)(const File&)) {
        return [fn](const File& f, const auto&) { return fn(f); };
    };
    RegisterLoader({std::string(TEMPLATE_EXTENSION)}, AssetType::Of<SceneObject>(), [](const File& f, const auto&) {
        return std::static_pointer_cast<EngineObject>(ReadTemplate(f.bytes, f.storePath + f.extension));
    });
    RegisterLoader({".png"}, AssetType::Of<Texture2D>(), plain(&LoadPng));
    RegisterLoader({".png"}, AssetType::Of<Sprite>(), [](const File& f, const auto& sameFile) {
        // Asks for the picture as a texture instead of decoding it again, so a texture load and a
        // sprite load of one file share the pixels. The result is used unchecked, which relies on
        // the texture loader for ".png" registered just above.
        auto texture = std::dynamic_pointer_cast<Texture2D>(sameFile(AssetType::Of<Texture2D>()));
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = texture;
        sprite->width = static_cast<float>(texture->width);
        sprite->height = static_cast<float>(texture->height);
        sprite->filterMode = texture->filterMode;
        sprite->SetName(fs::path(f.storePath).filename().string());
        return std::static_pointer_cast<EngineObject>(sprite);
    });
    // Captures this store, since the description names a picture to load from it; the loader is
    // therefore tied to this object and its address.
    RegisterLoader({".sprite"}, AssetType::Of<Sprite>(), [this](const File& f, const auto&) {
        return std::static_pointer_cast<EngineObject>(LoadSpriteDescription(f, *this));
    });
    RegisterLoader({".txt", ".json", ".xml", ".csv", ".bytes", ".lua", ".html", ".htm", ".yaml", ".md"},
                   AssetType::Of<TextAsset>(), [](const File& f, const auto&) {
                       auto text = std::make_shared<TextAsset>();
                       text->text = f.bytes;
                       text->SetName(fs::path(f.storePath).filename().string());
                       return std::static_pointer_cast<EngineObject>(text);
                   });
    RegisterLoader(AudioExtensions(), AssetType::Of<AudioClip>(), plain(&LoadAudio));
    RegisterLoader({".anim"}, AssetType::Of<AnimationClip>(), plain(&LoadAnimation));
    RegisterLoader({".controller"}, AssetType::Of<AnimatorController>(), plain(&LoadController));
    RegisterLoader({".video"}, AssetType::Of<VideoClip>(), plain(&LoadVideo));
    RegisterLoader({".rendertexture"}, AssetType::Of<RenderTexture>(), plain(&LoadRenderTexture));
    RegisterLoader({".ttf", ".otf", ".ttc"}, AssetType::Of<Font>(), [](const File& f, const auto&) {
        // The magic numbers of the three forms, so a misnamed file fails here and not when drawn.
        const std::string& b = f.bytes;
        // The first signature begins with a zero byte, so its length is given explicitly; taken as
        // a plain C string it would be empty.
        bool known = b.size() >= 4 && (b.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || b.compare(0, 4, "OTTO") == 0 ||
                                       b.compare(0, 4, "true") == 0 || b.compare(0, 4, "ttcf") == 0);
        if (!known) Malformed(f, "not a TrueType or OpenType font");
        auto font = std::make_shared<Font>();
        font->bytes = b;
        font->SetName(fs::path(f.storePath).filename().string());
        return std::static_pointer_cast<EngineObject>(font);
    });
    RegisterLoader(
        {".mp4", ".webm", ".mov"}, AssetType::Of<VideoClip>(),
        [](const File& f, const auto&) {
            // Registered as not reading bytes, so a long video is not pulled into memory; only its
            // path and size are kept. The size is 0 when the file system cannot tell, as for
            // Decode, which has no path.
            auto video = std::make_shared<VideoClip>();
            video->originalPath = f.fullPath;
            std::error_code ec;
            auto size = fs::file_size(f.fullPath, ec);
            video->byteSize = ec ? 0 : size;
            video->SetName(fs::path(f.storePath).filename().string());
            return std::static_pointer_cast<EngineObject>(video);
        },
        false);
}

std::vector<ResourceStore::Candidate> ResourceStore::FindCandidates(std::string_view path, const AssetType& type) const {
    std::vector<Candidate> found;
    if (root.empty() || path.empty()) return found;
    // Store paths stay inside the store.
    fs::path relative = fs::path(std::string(path)).lexically_normal();
    // Judged after normalizing: "ui/../logo" becomes "logo" and passes, while "ui/../../logo"
    // becomes "../logo" and is refused. A refused path finds nothing and raises no error.
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") return found;
    fs::path full = fs::path(root) / relative;
    fs::path folder = full.parent_path();
    std::string stem = full.filename().string();
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto& p = it->path();
        // Only the last extension is cut off, so "a.b.png" is found as "a.b", and asking for
        // "logo.png" does not find the file logo.png. The name is compared with its case, the
        // extension without.
        if (p.stem().string() == stem && p.has_extension()) files.push_back(p);
    }
    // Directory order is unspecified; sorting makes the choice between files of one name
    // repeatable, with logo.json before logo.png.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        std::string extension = Lower(file.extension().string());
        for (size_t i = 0; i < loaders.size(); ++i) {
            const auto& l = loaders[i];
            if (std::find(l.extensions.begin(), l.extensions.end(), extension) == l.extensions.end()) continue;
            // One file can give several candidates: an untyped search for a ".png" lists it as
            // texture and as sprite. A loader registered for no particular type is listed for
            // every request, and the callers test the object it makes.
            if (type.IsAny() || l.produces.IsAny() || l.produces == type) found.push_back({file.string(), extension, i});
        }
    }
    // With no type asked, kinds go in the loaders' order, so a template wins over
    // an icon or a text of the same name (instantiating by name relies on it).
    if (type.IsAny())
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.loader < b.loader; });
    return found;
}

// Binary mode keeps the bytes unchanged on each platform. An empty file gives an empty string, and
// only a file that cannot be opened throws.
std::string ResourceStore::ReadBytes(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw std::runtime_error("resource file '" + fullPath + "' cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The optional bytes spare a read when the caller already has the content; they are ignored on a
// cache hit. A null result or an exception is not cached, so the next load tries again.
std::shared_ptr<EngineObject> ResourceStore::LoadCandidate(const Candidate& c, std::string_view path, const std::string* bytes) {
    // The loader is part of the key because one file can be cached as several objects, such as a
    // texture and its sprite.
    auto key = std::make_pair(c.fullPath, c.loader);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const auto& entry = loaders[c.loader];
    File file{c.fullPath, std::string(path), c.extension, {}};
    if (entry.readsBytes) file.bytes = bytes ? *bytes : ReadBytes(c.fullPath);
    auto sameFile = [&](const AssetType& other) -> std::shared_ptr<EngineObject> {
        // Skips the calling loader, so it cannot be handed back to itself, and passes on the bytes
        // already read. The object made this way is cached under its own loader.
        for (size_t i = 0; i < loaders.size(); ++i)
            if (i != c.loader && loaders[i].produces == other &&
                std::find(loaders[i].extensions.begin(), loaders[i].extensions.end(), c.extension) != loaders[i].extensions.end())
                return LoadCandidate({c.fullPath, c.extension, i}, path, entry.readsBytes ? &file.bytes : nullptr);
        return nullptr;
    };
    auto object = entry.load(file, sameFile);
    if (object) cache.emplace(key, object);
    return object;
}

std::shared_ptr<EngineObject> ResourceStore::Load(std::string_view path, const AssetType& type) {
    // Candidates that give nothing or another type are passed over, but an exception ends the
    // search: a broken first file is reported, not hidden by a later match.
    for (auto& c : FindCandidates(path, type)) {
        auto object = LoadCandidate(c, path, nullptr);
        if (object && type.isA(*object)) return object;
    }
    return nullptr;
}

// Decodes content that has no file in the store. Results are not cached, so each call makes new
// objects, and with the full path empty a picture gets the bilinear filter.
std::shared_ptr<EngineObject> ResourceStore::Decode(std::string bytes, std::string_view extension, std::string_view name,
                                                   const AssetType& type) {
    File file{std::string(), std::string(name), Lower(std::string(extension)), std::move(bytes)};
    auto makes = [&](size_t i) {
        const auto& l = loaders[i];
        return std::find(l.extensions.begin(), l.extensions.end(), file.extension) != l.extensions.end();
    };
    // A std::function because it calls itself through sameFile: a sprite from ".png" bytes first
    // decodes the texture from the same bytes.
    std::function<std::shared_ptr<EngineObject>(size_t)> decode = [&](size_t i) {
        auto sameFile = [&](const AssetType& other) -> std::shared_ptr<EngineObject> {
            for (size_t j = 0; j < loaders.size(); ++j)
                if (j != i && loaders[j].produces == other && makes(j)) return decode(j);
            return nullptr;
        };
        return loaders[i].load(file, sameFile);
    };
    for (size_t i = 0; i < loaders.size(); ++i) {
        if (!makes(i)) continue;
        if (!(type.IsAny() || loaders[i].produces.IsAny() || loaders[i].produces == type)) continue;
        auto object = decode(i);
        if (object && type.isA(*object)) return object;
    }
    return nullptr;
}

std::shared_ptr<StoreRequest> ResourceStore::LoadAsync(std::string path, const AssetType& type) {
    auto request = std::make_shared<StoreRequest>();
    Pending p{std::move(path), type, Clock().frameCount, {}, {}, request};
    // Uses p.path because the parameter was moved from just above. The files are looked up now, so
    // one added later is not seen by this request.
    p.candidates = FindCandidates(p.path, type);
    std::vector<std::string> files;
    // Keeps one slot for each candidate, empty where no read is needed, because PumpRequests
    // matches contents to candidates by index.
    for (auto& c : p.candidates)
        if (loaders[c.loader].readsBytes && !cache.contains({c.fullPath, c.loader})) files.push_back(c.fullPath);
        else files.emplace_back();
    // The worker only reads files; decoding makes engine objects and stays on the main thread.
#ifdef __EMSCRIPTEN__
    constexpr auto policy = std::launch::deferred;  // one thread: read when the request is pumped
#else
    constexpr auto policy = std::launch::async;
#endif
    // The task owns its list of names and captures nothing of the store, so the main thread may
    // change the cache or the root while it runs.
    p.contents = std::async(policy, [files = std::move(files)] {
        ProfileScope profiled("Read asset files", "worker");
        std::vector<std::string> contents;
        for (auto& f : files) {
            try {
                contents.push_back(f.empty() ? std::string() : ReadBytes(f));
            } catch (const std::exception&) {
                contents.emplace_back();  // read again on the main thread, where the error is reported
            }
        }
        return contents;
    });
    pending.push_back(std::move(p));
    return request;
}

void ResourceStore::PumpRequests() {
    auto frame = Clock().frameCount;
    std::vector<Pending> due;
    // Due requests are moved out before any is loaded, so a loader that starts another
    // asynchronous load can add to the pending list. A request from frame 10 stays through pumps
    // in frame 10 and is taken by the first one in frame 11.
    std::erase_if(pending, [&](Pending& p) {
        if (p.frame >= frame) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due) {
        // A read still running by then is waited for, so a load always ends in the
        // frame after it started, however fast frames are simulated.
        auto contents = p.contents.get();
        try {
            for (size_t i = 0; i < p.candidates.size(); ++i) {
                // Empty content means cached, not needed, failed or an empty file. A null pointer
                // covers them all: LoadCandidate uses the cache, or reads the file again if its
                // loader needs the bytes.
                const std::string* bytes = i < contents.size() && !contents[i].empty() ? &contents[i] : nullptr;
                auto object = LoadCandidate(p.candidates[i], p.path, bytes);
                if (object && p.type.isA(*object)) {
                    p.request->asset = object;
                    break;
                }
            }
        } catch (const std::exception& e) {
            // The error stays with its own request, so the other due requests are still loaded.
            p.request->error = e.what();
        }
        // Set last and on both paths, so asset and error are final once it is true. A load that
        // found nothing also ends here, with neither of them set.
        p.request->done = true;
    }
}

void ResourceStore::AttachTo(EngineHost& host) {
    // The handler keeps a pointer to this store, which must outlive the host's use of it.
    host.AddPhaseHandler(FramePhase::Continuations, -100, "Resource loads", [this] { PumpRequests(); });
}

}  // namespace slidekit::platform
