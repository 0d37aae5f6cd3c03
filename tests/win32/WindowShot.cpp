/*
 * Copies a window's rectangle from the screen into a memory bitmap and writes it as a PNG through
 * WIC. The GDI half yields 32-bit pixels, and the WIC half encodes them in one unbroken chain in
 * which the first failure skips the rest. COM must already be initialised on the calling thread.
 */
#include "tests/win32/WindowShot.h"

#include <wincodec.h>

#include <vector>

namespace mervola::test {

namespace {

// Owns one COM reference and releases it at the end of the scope. Operator & hands out the raw
// slot for a call to fill, so use it once per object: a second fill would drop the first reference
// unreleased.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

}  // namespace

bool SaveWindowPng(HWND window, const std::wstring& png_path) {
    RECT r;
    if (!::GetWindowRect(window, &r)) return false;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;

    const HDC screen = ::GetDC(nullptr);
    const HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // WritePixels expects the top row first, while a positive height would store the bottom row
    // first.
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(mem, dib);
    // The source is the screen, so whatever covers the window is copied too.
    const BOOL copied = ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    if (!copied || !bits) {
        ::DeleteObject(dib);
        return false;
    }
    auto* pixels = static_cast<BYTE*>(bits);
    // Byte 3 of each pixel is alpha; left at 0, the picture would be transparent.
    for (int i = 0; i < w * h; ++i) pixels[i * 4 + 3] = 255;  // the screen has no alpha

    bool ok = false;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(png_path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h)))) {
        // SetPixelFormat may replace this with a format the encoder prefers, hence the comparison
        // before the pixels are written.
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) &&
             IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
             SUCCEEDED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w * 4),
                                          static_cast<UINT>(w * h * 4), pixels)) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    ::DeleteObject(dib);
    return ok;
}

}  // namespace mervola::test
