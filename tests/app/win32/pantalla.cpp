/*
 * Captures a screen rectangle into a top-row-first buffer of 32-bit pixels with the top byte
 * cleared, reads pixels back as RGB, counts those that satisfy a predicate, and encodes the buffer
 * to PNG through WIC. DeLaPantalla fills the width, height and pixel vector, and En, Contar and
 * GuardarPng only read them. An empty Imagen (zero size, no pixels) makes En return black, Contar
 * count nothing and GuardarPng return false.
 */
#include "pantalla.h"

#include <objbase.h>
#include <wincodec.h>

namespace pontexa::prueba {

namespace {

// Releases a COM interface when it leaves scope.
template <typename T>
struct Com {
  // Starts null so the destructor releases only an interface that some call actually filled in.
  T* p = nullptr;
  ~Com() {
    if (p != nullptr) p->Release();
  }
  // Taking the address yields &p, so COM out-parameters such as CreateStream(&flujo) write
  // straight into the wrapper.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

}  // namespace

Imagen Imagen::DeLaPantalla(const RECT& area) {
  Imagen imagen;
  imagen.ancho_ = area.right - area.left;
  imagen.alto_ = area.bottom - area.top;
  // A degenerate or inverted area, for example right less than left, gives a default empty Imagen
  // before any GDI object is created.
  if (imagen.ancho_ <= 0 || imagen.alto_ <= 0) return Imagen();
  HDC pantalla = GetDC(nullptr);
  BITMAPINFO formato = {};
  formato.bmiHeader.biSize = sizeof formato.bmiHeader;
  formato.bmiHeader.biWidth = imagen.ancho_;
  formato.bmiHeader.biHeight = -imagen.alto_;  // top row first
  formato.bmiHeader.biPlanes = 1;
  formato.bmiHeader.biBitCount = 32;
  formato.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP mapa = CreateDIBSection(pantalla, &formato, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memoria = CreateCompatibleDC(pantalla);
  HGDIOBJ antes = SelectObject(memoria, mapa);
  BitBlt(memoria, 0, 0, imagen.ancho_, imagen.alto_, pantalla, area.left, area.top, SRCCOPY);
  // Makes the pending BitBlt complete before the section's bits are read directly.
  GdiFlush();
  const auto* origen = static_cast<const std::uint32_t*>(bits);
  imagen.pixeles_.assign(origen, origen + static_cast<std::size_t>(imagen.ancho_) * imagen.alto_);
  // The top byte is cleared so pixels compare as 0x00RRGGBB whatever the copy left there.
  for (std::uint32_t& p : imagen.pixeles_) p &= 0x00FFFFFFu;
  // The DC's original bitmap is restored first because a bitmap still selected into a DC cannot be
  // deleted.
  SelectObject(memoria, antes);
  DeleteDC(memoria);
  DeleteObject(mapa);
  ReleaseDC(nullptr, pantalla);
  return imagen;
}

Color Imagen::En(int x, int y) const {
  // Out-of-range coordinates give black instead of indexing past the vector; for example En(-1, 0)
  // is {0, 0, 0}.
  if (x < 0 || y < 0 || x >= ancho_ || y >= alto_) return {0, 0, 0};
  const std::uint32_t p = pixeles_[static_cast<std::size_t>(y) * ancho_ + x];
  // Splits 0x00RRGGBB: bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue.
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

int Imagen::Contar(const RECT& zona, const std::function<bool(Color)>& cumple) const {
  int cuantos = 0;
  for (int y = zona.top; y < zona.bottom; ++y) {
    for (int x = zona.left; x < zona.right; ++x) {
      // Each pixel is clipped to the picture, so zona may extend past it; a zone wholly outside
      // counts 0.
      if (x >= 0 && y >= 0 && x < ancho_ && y < alto_ && cumple(En(x, y))) ++cuantos;
    }
  }
  return cuantos;
}

bool Imagen::GuardarPng(const std::filesystem::path& archivo) const {
  if (pixeles_.empty()) return false;
  // The result is kept so CoUninitialize runs only when this call succeeded, S_FALSE for an
  // already initialised thread included.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool hecho = false;
  {
    Com<IWICImagingFactory> fabrica;
    Com<IWICStream> flujo;
    Com<IWICBitmapEncoder> codificador;
    Com<IWICBitmapFrameEncode> cuadro;
    // A copy, so the opaque alpha set for encoding leaves pixeles_ unchanged.
    std::vector<std::uint32_t> filas = pixeles_;
    for (std::uint32_t& p : filas) p |= 0xFF000000u;  // opaque
    WICPixelFormatGUID formato = GUID_WICPixelFormat32bppBGRA;
    // The && chain stops at the first failing step and leaves hecho false. SetPixelFormat may
    // substitute another format, so the check that it stayed 32bppBGRA protects WritePixels'
    // stride of ancho_ * 4 bytes.
    hecho = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, reinterpret_cast<void**>(&fabrica))) &&
            SUCCEEDED(fabrica->CreateStream(&flujo)) &&
            SUCCEEDED(flujo->InitializeFromFilename(archivo.wstring().c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(fabrica->CreateEncoder(GUID_ContainerFormatPng, nullptr, &codificador)) &&
            SUCCEEDED(codificador->Initialize(flujo.p, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(codificador->CreateNewFrame(&cuadro, nullptr)) && SUCCEEDED(cuadro->Initialize(nullptr)) &&
            SUCCEEDED(cuadro->SetSize(ancho_, alto_)) && SUCCEEDED(cuadro->SetPixelFormat(&formato)) &&
            formato == GUID_WICPixelFormat32bppBGRA &&
            SUCCEEDED(cuadro->WritePixels(alto_, ancho_ * 4, static_cast<UINT>(filas.size() * 4),
                                          reinterpret_cast<BYTE*>(filas.data()))) &&
            SUCCEEDED(cuadro->Commit()) && SUCCEEDED(codificador->Commit());
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return hecho;
}

}  // namespace pontexa::prueba
