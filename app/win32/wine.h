#pragma once

// Whether the program runs under Wine, where a few things of Windows work
// otherwise (a window of another process paints no child of ours; HTML Help
// shows blank pages). Wine's own ntdll says so: it exports wine_get_version.

namespace pontexa::app {

bool BajoWine();

}  // namespace pontexa::app
