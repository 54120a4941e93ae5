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

#include <mutex>
#include <thread>
#include <vector>

#include "ui/fault.h"
#include "ui/handle.h"

namespace ui {

// The picture's pixels as a 32-bit top-down DIB section with premultiplied
// alpha, the form AlphaBlend draws directly: a paint is one blit, with no
// GDI+ graphics object made per draw.
struct Picture::Decoded {
  Bitmap pixels;
  int width = 0;
  int height = 0;
};

void StartImaging() {
  static std::once_flag once;
  std::call_once(once, [] {
    static ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

// The decoded pixels, shared by a picture's copies and made once.
struct Picture::Lazy {
  std::once_flag once;
  // Null after a failed decode too; with once already spent, the failure is remembered and not
  // tried again.
  std::unique_ptr<Decoded> decoded;
};

Picture::Picture(Bytes bytes) : bytes_(std::move(bytes)) {
  // Empty bytes get no Lazy, so decoded() answers null without starting GDI+.
  if (!bytes_.empty()) lazy_ = std::make_shared<Lazy>();
}

const Picture::Decoded* Picture::decoded() const {
  if (!lazy_) return nullptr;
  // Threads that arrive during the first decode wait here and then see the same result. The bytes
  // come from whichever copy asks first.
  std::call_once(lazy_->once, [this] { lazy_->decoded = Decode(bytes_); });
  return lazy_->decoded.get();
}

std::unique_ptr<Picture::Decoded> Picture::Decode(const Bytes& bytes) {
  StartImaging();
  // The stream holds its own copy of the bytes.
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  std::unique_ptr<Decoded> result;
  std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream));
  if (source && source->GetLastStatus() == Gdiplus::Ok && source->GetWidth() > 0 && source->GetHeight() > 0) {
    const auto w = static_cast<INT>(source->GetWidth()), h = static_cast<INT>(source->GetHeight());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Rows of 32-bit pixels need no padding, so the stride is w * 4: 400 bytes for a width of 100.
    if (dib && bits) {
      // Decoded straight into the section's own memory, premultiplied.
      Gdiplus::Bitmap target(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
      Gdiplus::Status drawn = Gdiplus::GenericError;
      {
        Gdiplus::Graphics g(&target);
        // Source copy writes colour and alpha as they are, instead of blending them over the
        // section's initial contents.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        drawn = g.DrawImage(source.get(), 0, 0, w, h);
      }
      GdiFlush();
      if (drawn == Gdiplus::Ok) {
        result = std::make_unique<Decoded>();
        // Moving passes on the bitmap handle; the pixels stay where they were decoded.
        result->pixels = std::move(dib);
        result->width = w;
        result->height = h;
      }
    }
  }
  // GDI+ may read from the stream for as long as the bitmap lives, so the bitmap goes first.
  source.reset();
  stream->Release();
  return result;
}

void DecodeAhead(std::vector<Picture> pictures) {
  std::thread([pictures = std::move(pictures)] {
    Guarded("decoding pictures ahead", [&] {
      for (const Picture& picture : pictures) picture.empty();
    });
  }).detach();
}

int Picture::width() const {
  const Decoded* d = decoded();
  return d ? d->width : 0;
}
int Picture::height() const {
  const Decoded* d = decoded();
  return d ? d->height : 0;
}

// An undecodable picture reports size 0 by 0, which the other Draw turns away.
void Picture::Draw(HDC dc, int x, int y) const { Draw(dc, x, y, width(), height()); }

void Picture::Draw(HDC dc, int x, int y, int w, int h) const {
  const Decoded* d = decoded();
  if (!d || w <= 0 || h <= 0) return;
  MemoryDC memory(dc);
  memory.Select(d->pixels.get());
  // Stretched pictures keep hard pixel edges, as skins are drawn.
  const int old_mode = SetStretchBltMode(dc, COLORONCOLOR);
  // The constant alpha of 255 leaves transparency to the pixels' own premultiplied alpha.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, memory.get(), 0, 0, d->width, d->height, blend);
  SetStretchBltMode(dc, old_mode);
}

Bytes ResourceBytes(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!info) return {};
  HGLOBAL data = LoadResource(module, info);
  const auto* p = static_cast<const unsigned char*>(LockResource(data));
  if (!p) return {};
  // Resource memory belongs to the module and is not freed, so the caller gets a copy.
  return Bytes(p, p + SizeofResource(module, info));
}

namespace {

bool FindEncoder(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  // The size in bytes exceeds count structures, because the strings they point to, MimeType among
  // them, lie in the same buffer. The CLSID is therefore copied out before the buffer goes.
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
  // Indexed by the value of ImageFormat, so the order here must follow that enum.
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
      // Formats other than GIF are saved from 24-bit pixels, so a PNG made here has no alpha
      // channel.
      std::unique_ptr<Gdiplus::Bitmap> rgb(source->Clone(0, 0, w, h, pixels));
      if (rgb && rgb->GetLastStatus() == Gdiplus::Ok && rgb->Save(out, &encoder, nullptr) == Gdiplus::Ok) {
        STATSTG stat{};
        LARGE_INTEGER start{};
        // Saving leaves the stream position after the written data; without the seek the read
        // would not start at the first byte.
        if (SUCCEEDED(out->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(out->Seek(start, STREAM_SEEK_SET, nullptr))) {
          bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
          ULONG read = 0;
          // A short read counts as failure, so no truncated image is returned.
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
  // The right and bottom edges are exclusive: left 10 and right 110 give a width of 100.
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return false;
  WindowDC screen(nullptr);
  Bitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  {
    // This scope ends before GDI+ takes the bitmap, which must not be selected into a device
    // context then.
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
