#pragma once
// A text in memory handed to a web view as a response body, read without holding the window.
//
// A web view reads a response in parts of a few kilobytes, asking for the next part as the last one
// completes, at a priority above the window's redraw. From a memory stream every part completes at
// once, so a held answer of tens of megabytes is read to its end in one run of the main loop that
// paints nothing and takes no input until the last part. The parts of this stream complete from an
// idle source of the default idle priority instead, below the window's redraw: whatever else the
// main loop has to do (paint, input, the page's messages) goes first, and when it has nothing else
// the parts follow one another.
#include <gio/gio.h>

#include <string>

namespace velmorada::shell {

// A new stream (the caller's reference) over `text`, which it takes.
GInputStream* paced_text_stream(std::string text);

}  // namespace velmorada::shell
