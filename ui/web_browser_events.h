// How a WebBrowser control's COM events become the BrowserEvents of its
// owner. Apart from the control so that tests can raise an event the way
// the control would, without a page that raises it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "ui/web_browser.h"

namespace ui {

// Handles one event of DWebBrowserEvents2 for the browser: the arguments as
// COM passes them (last first). S_OK for the events it knows.
HRESULT HandleBrowserEvent(WebBrowser& browser, DISPID id, DISPPARAMS* params);

// The automation object of a made browser (not AddRef'd), as a new-window
// request is handed it; null before the browser is made.
IDispatch* BrowserApplication(const WebBrowser& browser);

}  // namespace ui
