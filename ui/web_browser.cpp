#include "ui/web_browser.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>

#include "ui/com.h"
#include "ui/fault.h"
#include "ui/web_browser_events.h"

namespace ui {

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID kEventsIid = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// Argument i of an event as COM passes them (last first), by value or by
// reference; empty or 0 when it is missing or of another type.
VARIANT* Argument(DISPPARAMS* params, UINT i) {
  return params && i < params->cArgs ? &params->rgvarg[i] : nullptr;
}

std::string TextArgument(DISPPARAMS* params, UINT i) {
  VARIANT* v = Argument(params, i);
  if (!v) return {};
  // The text may come directly or through a pointer. A null BSTR is a valid empty string, so it
  // must not reach SysStringLen's result as a view over null.
  BSTR text = v->vt == VT_BSTR ? v->bstrVal : v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal ? *v->pbstrVal : nullptr;
  return text ? Gbk(std::wstring_view(text, SysStringLen(text))) : std::string();
}

int32_t NumberArgument(DISPPARAMS* params, UINT i) {
  VARIANT* v = Argument(params, i);
  if (!v) return 0;
  Variant number;
  // The conversion writes to a local variant, so the event's own argument keeps its type, and it
  // also follows by-reference values.
  if (FAILED(VariantChangeType(number.get(), v, 0, VT_I4))) return 0;
  return (*number).lVal;
}

}  // namespace

// Receives the browser's events (DWebBrowserEvents2) and hands them on.
class BrowserEventSink : public IDispatch {
 public:
  // The owner is a plain pointer, not kept alive from here. The sink is counted and apart from the
  // Site because the control may still hold it after the Site has gone.
  explicit BrowserEventSink(WebBrowser* owner) : owner_(owner) {}
  virtual ~BrowserEventSink() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kEventsIid) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    return Guarded("a handler of the web browser's events",
                   [&] { return owner_ ? HandleBrowserEvent(*owner_, id, params) : S_OK; });
  }
  // The browser is going: later events go nowhere.
  void Detach() { owner_ = nullptr; }

 private:
  // The first reference belongs to the Site, which gives it back in its destructor; the connection
  // point adds its own.
  LONG references_ = 1;
  WebBrowser* owner_;
};

// Turns one event id into the matching callback. An unset callback still gives S_OK; only ids
// without a case are reported as not found.
HRESULT HandleBrowserEvent(WebBrowser& browser, DISPID id, DISPPARAMS* params) {
  const BrowserEvents& events = browser.browser_events;
  switch (id) {
    case DISPID_TITLECHANGE:
      if (events.title_changed) events.title_changed(browser, TextArgument(params, 0));
      return S_OK;
    case DISPID_STATUSTEXTCHANGE:
      if (events.status_text_changed) events.status_text_changed(browser, TextArgument(params, 0));
      return S_OK;
    case DISPID_PROGRESSCHANGE:
      // Arguments arrive last first: progress 50 of 100 comes as argument 0 = 100 and argument 1 =
      // 50.
      if (events.progress_changed) events.progress_changed(browser, NumberArgument(params, 1), NumberArgument(params, 0));
      return S_OK;
    case DISPID_NEWWINDOW2: {
      // (IDispatch** window, VARIANT_BOOL* cancel): the window slot is
      // filled with the browser the new page opens in; cancel is left.
      VARIANT* slot = Argument(params, 1);
      // Without a callback or a writable slot of the expected type, the request is left as it
      // came.
      if (!events.new_window || !slot || slot->vt != (VT_BYREF | VT_DISPATCH) || !slot->ppdispVal) return S_OK;
      WebBrowser* target = events.new_window(browser);
      // The target may never have been shown a page, so its control is made here if needed.
      if (!target || !target->Ready()) return S_OK;
      if (IDispatch* application = BrowserApplication(*target)) {
        // The slot must own a reference, and BrowserApplication returns a borrowed pointer.
        application->AddRef();
        *slot->ppdispVal = application;
      }
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// The container side of the control's in-place activation: client site,
// in-place site and a frame that offers nothing; and the host of its pages
// (IDocHostUIHandler), which tells the browser that the program is DPI
// aware, so that pages are drawn at the window's scale, not at 100% inside
// a box of 150%. For the rest the browser does as it would without it.
class WebBrowser::Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDocHostUIHandler {
 public:
  Site(HWND host, WebBrowser* owner) : host_(host), sink_(new BrowserEventSink(owner)) {}
  virtual ~Site() { sink_->Release(); }

  // Builds the control step by step. A failure may leave some members set; Ready then calls
  // Release, and Close frees whatever was made.
  bool Create() {
    if (FAILED(CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object_))))
      return false;
    // The site must be set before activation, because DoVerb calls back into it for the window and
    // its rectangles.
    object_->SetClientSite(this);
    OleSetContainedObject(object_, TRUE);
    RECT r;
    GetClientRect(host_, &r);
    if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, host_, &r))) return false;
    if (FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) return false;
    // Registered, the browser can be handed a new window's page.
    browser_->put_RegisterAsBrowser(VARIANT_TRUE);
    ComPtr<IConnectionPointContainer> points;
    // A browser whose events cannot be connected still counts as made; it only reports nothing.
    if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer, points.out_void())) &&
        SUCCEEDED(points->FindConnectionPoint(kEventsIid, events_.out())))
      events_->Advise(sink_, &cookie_);
    Resize();
    return true;
  }

  void Close() {
    // Detaching comes first, so events raised by the stopping and closing below no longer reach
    // the owner.
    sink_->Detach();
    if (events_) {
      events_->Unadvise(cookie_);
      events_.reset();
    }
    if (browser_) {
      browser_->Stop();
      browser_->Release();
      browser_ = nullptr;
    }
    if (object_) {
      object_->Close(OLECLOSE_NOSAVE);
      // The control holds this site without a real count, so it must let go before the Site is
      // deleted.
      object_->SetClientSite(nullptr);
      object_->Release();
      object_ = nullptr;
    }
  }

  void Resize() {
    if (!object_) return;
    RECT r;
    GetClientRect(host_, &r);
    IOleInPlaceObject* in_place = nullptr;
    if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place)))) {
      // Position and clip are the same rectangle, the host's whole client area, so the control
      // fills the window.
      in_place->SetObjectRects(&r, &r);
      in_place->Release();
    }
  }

  IWebBrowser2* browser() const { return browser_; }

  // IUnknown: the site lives as long as its window; counting is not needed.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (riid == IID_IDocHostUIHandler)
      *out = static_cast<IDocHostUIHandler*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* hwnd) override {
    *hwnd = host_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // Tells the control where it sits during activation: this object as frame, no document window,
  // the whole client area, and the top-level window as owner of the frame, without accelerators.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    *frame = this;
    *doc = nullptr;
    GetClientRect(host_, pos);
    GetClientRect(host_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(host_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  // Refusing border space keeps the control from placing toolbars around itself.
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  // Also IDocHostUIHandler's.
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE says the key was not used here.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: S_FALSE where the browser then does its own.
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info || info->cbSize < sizeof(DOCHOSTUIINFO)) return E_INVALIDARG;
    info->dwFlags = DOCHOSTUIFLAG_DPI_AWARE;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target) *target = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** external) override {
    if (external) *external = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    if (translated) *translated = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** filtered) override {
    if (filtered) *filtered = nullptr;
    return S_FALSE;
  }

 private:
  HWND host_;
  // One counted reference, held from construction to destruction.
  BrowserEventSink* sink_;
  IOleObject* object_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  ComPtr<IConnectionPoint> events_;
  // Names the connection made by Advise, and is needed to end it.
  DWORD cookie_ = 0;
};

WebBrowser::~WebBrowser() { Release(); }

// Close runs before the delete because the control still calls into the site while shutting down.
// The null pointer afterwards makes a second call do nothing.
void WebBrowser::Release() {
  if (site_) {
    site_->Close();
    delete site_;
    site_ = nullptr;
  }
}

bool WebBrowser::Ready() {
  // site_ is set before Create runs, so a call arriving during activation finds no browser yet and
  // returns false instead of making a second site.
  if (site_) return site_->browser() != nullptr;
  OleInitialize(nullptr);  // once per thread; later calls only count
  site_ = new Site(hwnd_, this);
  if (!site_->Create()) {
    // Clearing the failed site lets the next call try again from the start.
    Release();
    return false;
  }
  return true;
}

// The explicit view selects the wide overload; the temporary string lives until that call returns.
bool WebBrowser::Navigate(std::string_view address) { return Navigate(std::wstring_view(Wide(address))); }

bool WebBrowser::Navigate(std::wstring_view address) {
  if (!Ready()) return false;
  // A view need not end in a null, so the length is passed along.
  BSTR url = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
  // Empty variants stand for the optional flags, frame name, post data and headers.
  VARIANT empty;
  VariantInit(&empty);
  HRESULT hr = site_->browser()->Navigate(url, &empty, &empty, &empty, &empty);
  SysFreeString(url);
  // Success means the navigation was accepted, not that the page has loaded.
  return SUCCEEDED(hr);
}

namespace {

// Takes ownership of the BSTR and frees it after converting; null gives empty text.
std::string TakeText(BSTR text) {
  std::string gbk = text ? Gbk(std::wstring_view(text, SysStringLen(text))) : std::string();
  SysFreeString(text);
  return gbk;
}

}  // namespace

std::string WebBrowser::location() const {
  BSTR url = nullptr;
  // Asking for the address never makes the browser, unlike Navigate.
  if (!site_ || !site_->browser() || FAILED(site_->browser()->get_LocationURL(&url))) return {};
  return TakeText(url);
}

std::string WebBrowser::title() const {
  BSTR name = nullptr;
  if (!site_ || !site_->browser() || FAILED(site_->browser()->get_LocationName(&name))) return {};
  return TakeText(name);
}

void WebBrowser::GoBack() {
  // With no page to go back to, the control returns an error, which is ignored.
  if (site_ && site_->browser()) site_->browser()->GoBack();
}

void WebBrowser::GoForward() {
  if (site_ && site_->browser()) site_->browser()->GoForward();
}

void WebBrowser::Stop() {
  if (site_ && site_->browser()) site_->browser()->Stop();
}

void WebBrowser::Refresh() {
  if (site_ && site_->browser()) site_->browser()->Refresh();
}

bool WebBrowser::Execute(BrowserCommand command) {
  if (!site_ || !site_->browser()) return false;
  // The enum values go to the control unchanged as OLECMDID numbers.
  return SUCCEEDED(site_->browser()->ExecWB(static_cast<OLECMDID>(command), OLECMDEXECOPT_DODEFAULT, nullptr, nullptr));
}

// Returns a borrowed pointer, good only while the browser lives; a caller that stores it must add
// a reference.
IDispatch* BrowserApplication(const WebBrowser& browser) {
  if (!browser.site_ || !browser.site_->browser()) return nullptr;
  IDispatch* application = nullptr;
  if (FAILED(browser.site_->browser()->get_Application(&application)) || !application) return nullptr;
  application->Release();  // the browser keeps it alive
  return application;
}

bool WebBrowser::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT*) {
  switch (msg) {
    case WM_SIZE:
      if (site_) site_->Resize();
      return false;
    case WM_DESTROY:
      // The control is closed while its host window still exists; the destructor's later Release
      // then finds nothing left.
      Release();
      return false;
    default:
      return false;
  }
}

}  // namespace ui
