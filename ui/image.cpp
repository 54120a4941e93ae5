#include "ui/image.h"

#include <objidl.h>
#include <shlwapi.h>
// GDI+ headers expect min and max from windows.h, which NOMINMAX removes.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <vector>

#include "ui/handle.h"

namespace ui {

struct Picture::Decoded {
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

void StartImaging() {
  static ULONG_PTR token = 0;
  if (token) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

Picture::Picture(Bytes bytes) : bytes_(std::move(bytes)) {
  if (bytes_.empty()) return;
  StartImaging();
  IStream* stream = SHCreateMemStream(bytes_.data(), static_cast<UINT>(bytes_.size()));
  if (!stream) return;
  std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream));
  if (source && source->GetLastStatus() == Gdiplus::Ok && source->GetWidth() > 0) {
    // Copy the pixels out, so the stream can go and drawing never decodes again.
    auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(source->GetWidth()),
                                                  static_cast<INT>(source->GetHeight()), PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics g(copy.get());
      g.DrawImage(source.get(), 0, 0, static_cast<INT>(source->GetWidth()), static_cast<INT>(source->GetHeight()));
    }
    if (copy->GetLastStatus() == Gdiplus::Ok) {
      decoded_ = std::make_shared<Decoded>();
      decoded_->bitmap = std::move(copy);
    }
  }
  source.reset();
  stream->Release();
}

int Picture::width() const { return decoded_ ? static_cast<int>(decoded_->bitmap->GetWidth()) : 0; }
int Picture::height() const { return decoded_ ? static_cast<int>(decoded_->bitmap->GetHeight()) : 0; }

void Picture::Draw(HDC dc, int x, int y) const { Draw(dc, x, y, width(), height()); }

void Picture::Draw(HDC dc, int x, int y, int w, int h) const {
  if (!decoded_ || w <= 0 || h <= 0) return;
  // Draw in device coordinates, whatever origin the caller has set.
  POINT origin;
  SetViewportOrgEx(dc, 0, 0, &origin);
  x += origin.x;
  y += origin.y;
  {
  Gdiplus::Graphics g(dc);
  if (w != width() || h != height()) {
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  }
  g.DrawImage(decoded_->bitmap.get(), x, y, w, h);
  }
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

Bytes ResourceBytes(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!info) return {};
  HGLOBAL data = LoadResource(module, info);
  const auto* p = static_cast<const unsigned char*>(LockResource(data));
  if (!p) return {};
  return Bytes(p, p + SizeofResource(module, info));
}

namespace {

bool FindEncoder(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, mime) == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

Bytes EncodeImage(const Bytes& image, ImageFormat format) {
  static const wchar_t* const kMime[] = {L"image/bmp", L"image/jpeg", L"image/gif", L"image/png"};
  if (image.empty()) return {};
  StartImaging();
  CLSID encoder{};
  if (!FindEncoder(kMime[static_cast<int>(format)], &encoder)) return {};
  IStream* in = SHCreateMemStream(image.data(), static_cast<UINT>(image.size()));
  IStream* out = SHCreateMemStream(nullptr, 0);
  Bytes bytes;
  if (in && out) {
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(in));
    if (source && source->GetLastStatus() == Gdiplus::Ok && source->GetWidth() > 0) {
      const auto w = static_cast<INT>(source->GetWidth()), h = static_cast<INT>(source->GetHeight());
      // GIF holds 256 colours: its encoder takes an indexed picture.
      const Gdiplus::PixelFormat pixels =
          format == ImageFormat::kGif ? PixelFormat8bppIndexed : PixelFormat24bppRGB;
      std::unique_ptr<Gdiplus::Bitmap> rgb(source->Clone(0, 0, w, h, pixels));
      if (rgb && rgb->GetLastStatus() == Gdiplus::Ok && rgb->Save(out, &encoder, nullptr) == Gdiplus::Ok) {
        STATSTG stat{};
        LARGE_INTEGER start{};
        if (SUCCEEDED(out->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(out->Seek(start, STREAM_SEEK_SET, nullptr))) {
          bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
          ULONG read = 0;
          if (FAILED(out->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size())
            bytes.clear();
        }
      }
    }
  }
  if (in) in->Release();
  if (out) out->Release();
  return bytes;
}

bool SaveScreenRect(const RECT& rect, const std::wstring& png_path) {
  StartImaging();
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return false;
  WindowDC screen(nullptr);
  Bitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  {
    MemoryDC memory(screen.get());
    memory.Select(bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), rect.left, rect.top, SRCCOPY);
  }
  CLSID png{};
  if (!FindEncoder(L"image/png", &png)) return false;
  Gdiplus::Bitmap image(bitmap.get(), nullptr);
  return image.Save(png_path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace ui
