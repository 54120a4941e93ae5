// Pictures made from image file bytes (BMP, GIF, JPEG, PNG, ICO) through
// GDI+. A Picture keeps the bytes it was made from, so callers can compare
// pictures byte for byte, and decodes them the first time it is drawn,
// measured or asked whether it is empty, once for itself and all its copies,
// on whichever thread asks first: a window's hot and pressed pictures cost
// nothing until the mouse comes.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "ui/text.h"

namespace ui {

class Picture {
 public:
  Picture() = default;
  explicit Picture(Bytes bytes);
  // Becomes the picture of other bytes (a copy no longer shares its decode).
  Picture& operator=(Bytes bytes) { return *this = Picture(std::move(bytes)); }

  const Bytes& bytes() const { return bytes_; }
  bool empty() const { return !decoded(); }
  int width() const;
  int height() const;

  // Draws the picture at its own size, or stretched to the given size.
  void Draw(HDC dc, int x, int y) const;
  void Draw(HDC dc, int x, int y, int width, int height) const;

  bool SameBytes(const Picture& other) const { return bytes_ == other.bytes_; }

 private:
  struct Decoded;
  struct Lazy;
  const Decoded* decoded() const;
  static std::unique_ptr<Decoded> Decode(const Bytes& bytes);
  Bytes bytes_;
  std::shared_ptr<Lazy> lazy_;
};

// Decodes the pictures on a thread of their own, so that they are ready by
// the time they are first drawn. One asked for while it is being decoded
// waits for that decode, not for the others.
void DecodeAhead(std::vector<Picture> pictures);

// The file formats pictures are written in.
enum class ImageFormat { kBmp, kJpeg, kGif, kPng };

// The picture of the image file bytes (any format Picture reads) written in
// the given format, its pixels as 24-bit colour; empty when the bytes are no
// picture or the format cannot be written.
Bytes EncodeImage(const Bytes& image, ImageFormat format);

// Starts GDI+ for the process, once, on whichever thread asks first; every
// use of GDI+ here calls it first (the first picture decoded starts it,
// usually on the worker of DecodeAhead).
void StartImaging();

// Bytes of a resource of type RCDATA linked into the running program.
Bytes ResourceBytes(const wchar_t* name);

// Saves the pixels of a screen rectangle as a PNG file. Used by test drivers
// and by anything that needs a picture of a window as the user sees it.
bool SaveScreenRect(const RECT& rect, const std::wstring& png_path);

}  // namespace ui
