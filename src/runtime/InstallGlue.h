#pragma once

namespace slidekit::runtime {

// Fills the script glue list with every subsystem's glue, in dependency order;
// call before the script host is created. Safe to call again.
void InstallScriptGlue();

}  // namespace slidekit::runtime
