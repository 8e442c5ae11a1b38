#pragma once
// The player's saved data in the page: the page mounts the browser's IndexedDB
// at the writable data folder and fills it from there before the game starts
// (index.html); what the game writes is in memory until a flush copies the
// changed files back. The runtime flushes once a second, when the page is
// hidden and when the run ends; the page flushes when it is left.
namespace slidekit::platform::web {

// Starts copying the folder's changes to IndexedDB; one copy at a time (a
// flush asked for meanwhile runs when it ends). Module.slidekitFlush() does the
// same from the page and returns a promise of its end.
void FlushSavedData();

}  // namespace slidekit::platform::web
