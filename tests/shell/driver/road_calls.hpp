#pragma once
// What a road's step may ask of the driver, beyond the screen: the test's own hands outside the
// program. A step run in the script world "road" (`//// step: NAME world=road`) posts
//
//   window.webkit.messageHandlers.road.postMessage(JSON.stringify({op, ...}))
//
// and gets one JSON text back, {"value": …} or {"error": "…"} (road_lib.js wraps it as driver()).
// The page's own world cannot reach it.
//
//   {op: "opened"}              the URLs the program handed to the browser so far, in order
//   {op: "visit", url}          a GET of http://127.0.0.1:PORT/… as the browser sends it after a
//                               redirect: {status, body}
//   {op: "read", name}          the text of file NAME in the road's folder
//   {op: "write", name, text}   replaces it
//   {op: "uploaded", key}       what was uploaded to the staged target KEY, or null
//   {op: "asked"}               what the store was asked: [{method, path, rootField, arguments, token}]
//   {op: "resize", width, height} sets the window's size (the page sees it after GTK lays it out)
#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace velmorada::testing {

class FakeAdmin;

struct RoadPlaces {
  std::filesystem::path files;   // the road's folder (the save dialogs' answers land there)
  std::filesystem::path opened;  // where the recording browser writes each URL it is handed
};

// Registers the handler "road" on the view's content manager; call once the window exists.
void offer_road_calls(WebKitWebView* view, FakeAdmin& fake, RoadPlaces places);

}  // namespace velmorada::testing
