// The exported games in headless Chromium, served from a loopback server: the
// page's picture against the headless screenshot of the same frame, a click,
// a save across a reload, the error panel, and sound after the first tap.
// Run by scripts/test-web.sh (SLIDEKIT: the native program; SLIDEKIT_WEB_RUNTIME:
// the built browser runtime; CHROMIUM: the browser).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const slidekit = process.env.SLIDEKIT ?? path.join(repo, "build/default/app/slidekit");
const runtime = process.env.SLIDEKIT_WEB_RUNTIME ?? path.join(repo, "build/web/runtime");
const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
               ".png": "image/png"};

let root, server, origin, browser;

function run(...args) {
  return execFileSync(slidekit, args, {cwd: repo, stdio: ["ignore", "pipe", "pipe"]}).toString();
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), "slidekit-web-"));
  for (const [name, source] of [["showcase", "examples/showcase"], ["saves", "tests/web/games/saves"],
                                ["fault", "tests/web/games/fault"], ["demo", "examples/demo"]])
    run("export", "web", source, path.join(root, name), "--runtime", runtime);
  // The headless pictures: before any input, and after a tap on Play at frames 45 and 46.
  run("run", "examples/showcase", "--frames", "40", "--seed", "1", "--no-log", "--data-dir", path.join(root, "data1"),
      "--screenshot", `40:${root}/showcase/headless-40.png`);
  run("run", "examples/showcase", "--frames", "70", "--seed", "1", "--no-log", "--data-dir", path.join(root, "data2"),
      "--input", "examples/showcase/tap.txt", "--screenshot", `70:${root}/showcase/headless-tapped.png`);
  // The demo's level list, its start screen gone; its sounds are resampled on loading.
  run("run", "examples/demo", "--frames", "200", "--seed", "1", "--no-log", "--data-dir", path.join(root, "data3"),
      "--screenshot", `200:${root}/demo/headless-200.png`);
  server = http.createServer((request, response) => {
    let file = path.join(root, decodeURIComponent(new URL(request.url, "http://x").pathname));
    if (file.endsWith(path.sep)) file = path.join(file, "index.html");
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {"Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream"});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const executablePath = process.env.CHROMIUM ?? "/usr/bin/chromium";
  browser = await chromium.launch({executablePath, args: ["--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"]});
});

after(async () => {
  await browser?.close();
  server?.close();
  if (root) fs.rmSync(root, {recursive: true, force: true});
});

async function open(context, url) {
  const page = await context.newPage();
  await page.setViewportSize({width: 400, height: 700});
  await page.goto(`${origin}/${url}`);
  return page;
}

const frameOf = (page) => page.evaluate(() => window.slidekitFrame());

async function untilFrame(page, frame) {
  await page.waitForFunction((f) => window.slidekitFrame() >= f, frame, {timeout: 60000});
}

// Pixels of the canvas against a PNG beside the page: how many differ, and by how much at most.
function compareWith(page, png) {
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = png;
    await image.decode();
    const canvas = document.getElementById("canvas");
    const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const other = document.createElement("canvas");
    other.width = image.width;
    other.height = image.height;
    const context = other.getContext("2d");
    context.drawImage(image, 0, 0);
    const wanted = context.getImageData(0, 0, image.width, image.height).data;
    if (image.width != canvas.width || image.height != canvas.height)
      return {size: [canvas.width, canvas.height, image.width, image.height]};
    let differing = 0, worst = 0;
    for (let i = 0; i < shown.length; i += 4) {
      let delta = 0;
      for (let c = 0; c < 4; ++c) delta = Math.max(delta, Math.abs(shown[i + c] - wanted[i + c]));
      if (delta) ++differing;
      worst = Math.max(worst, delta);
    }
    return {differing, worst};
  }, png);
}

test("the showcase's page shows the headless picture of the same frame", async () => {
  const context = await browser.newContext();
  const page = await open(context, "showcase/?frames=40&seed=1");
  await page.waitForFunction(() => window.slidekitResult, null, {timeout: 60000});
  assert.deepEqual(await page.evaluate(() => window.slidekitResult.exitCode), 0);
  assert.equal(await page.evaluate(() => window.slidekitResult.frames), 40);
  assert.deepEqual(await compareWith(page, "headless-40.png"), {differing: 0, worst: 0});
  await context.close();
});

test("the demo game's page shows its level list as headless does", async () => {
  const context = await browser.newContext();
  const page = await open(context, "demo/?frames=200&seed=1");
  await page.waitForFunction(() => window.slidekitResult, null, {timeout: 60000});
  assert.deepEqual(await page.evaluate(() => window.slidekitResult.exitCode), 0);
  assert.deepEqual(await compareWith(page, "headless-200.png"), {differing: 0, worst: 0});
  await context.close();
});

test("a click on Play fills the meter and changes the status line, as a tap does headless", async () => {
  const context = await browser.newContext();
  const page = await open(context, "showcase/");
  await untilFrame(page, 40);
  assert.deepEqual(await compareWith(page, "headless-40.png"), {differing: 0, worst: 0});
  // Play's centre is at (180, 70) of the 360 x 640 screen, counted from the bottom-left.
  const box = await page.locator("#canvas").boundingBox();
  await page.mouse.click(box.x + box.width * 180 / 360, box.y + box.height * (640 - 70) / 640);
  await untilFrame(page, (await frameOf(page)) + 20);
  assert.deepEqual(await compareWith(page, "headless-tapped.png"), {differing: 0, worst: 0});
  await context.close();
});

test("a save survives a reload of the page", async () => {
  const context = await browser.newContext();
  const page = await open(context, "saves/");
  const visits = (n) => page.waitForFunction((n) => window.slidekitLog.includes(`visits before this one: ${n}`), n,
                                             {timeout: 60000});
  await visits(0);
  await page.evaluate(() => Module.slidekitFlush());
  await page.reload();
  await visits(1);
  await context.close();
});

test("a script error stops the game and shows the panel with its message", async () => {
  const context = await browser.newContext();
  const page = await open(context, "fault/");
  const panel = page.locator("#error");
  await panel.waitFor({state: "visible", timeout: 60000});
  const text = await panel.textContent();
  assert.match(text, /The game stopped in frame \d+/);
  assert.match(text, /attempt to index a nil value \(local 'settings'\)/);
  assert.match(text, /Main\.lua/);
  await context.close();
});

test("sound starts with the first tap", async () => {
  const context = await browser.newContext();
  const page = await open(context, "showcase/");
  await untilFrame(page, 5);
  assert.equal(await page.evaluate(() => Module.slidekitAudioState()), "none");
  await page.locator("#canvas").click({position: {x: 5, y: 5}});
  await page.waitForFunction(() => Module.slidekitAudioState() == "running", null, {timeout: 10000});
  await context.close();
});
