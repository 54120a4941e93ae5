/*
 * Builds VARIANT values and calls automation objects by method name. Call looks up the name's
 * number first and then invokes it, and failures come back as false or an empty object.
 */
#include "ui/com.h"

#include "ui/text.h"

namespace ui {

Variant Variant::Text(const std::string& gbk) { return Text(Wide(gbk)); }

Variant Variant::Text(const std::wstring& text) {
  Variant v;
  v.v_.vt = VT_BSTR;
  // The length is passed on, so zeros inside the text survive; VariantClear frees the string.
  v.v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

Variant Variant::Long(long value) {
  Variant v;
  v.v_.vt = VT_I4;
  v.v_.lVal = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.v_.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1.
  v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

std::string Variant::text() const {
  if (v_.vt != VT_BSTR || !v_.bstrVal) return {};
  return Gbk(std::wstring_view(v_.bstrVal, SysStringLen(v_.bstrVal)));
}

Automation::Automation(const wchar_t* prog_id) {
  CLSID clsid;
  // When either step fails object_ stays null, and Call then returns false.
  if (SUCCEEDED(CLSIDFromProgID(prog_id, &clsid)))
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object_.out_void());
}

Automation::Automation(IDispatch* object) : object_(object) {
  // Balances the Release that ComPtr makes at the end.
  if (object) object->AddRef();
}

bool Automation::Call(const wchar_t* name, std::vector<Variant> args, Variant* result, WORD kind) {
  if (!object_) return false;
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  // COM takes the arguments last first.
  std::vector<VARIANT> reversed;
  // These are shallow copies: args still owns the strings and must outlive Invoke, and clearing
  // the copies too would free them twice.
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  Variant ignored;
  return SUCCEEDED(object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                                   result ? result->get() : ignored.get(), nullptr, nullptr));
}

}  // namespace ui
