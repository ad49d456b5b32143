#pragma once

#include <cstdint>

namespace gesk {

class CMangaAlign;
class CMangaSystem;

// Keeps a canvas size inside 1..32760 per side.
void ClampCanvasSize(int32_t& width, int32_t& height);

// The base part of every open document: canvas size, resolution and the
// links to the snap guides and the application settings.
class CMangaCore {
 public:
  CMangaCore(CMangaAlign* align, CMangaSystem* system) : align_(align), system_(system) {}
  CMangaCore(const CMangaCore&) = delete;
  CMangaCore& operator=(const CMangaCore&) = delete;

  CMangaAlign* GetAlign() const { return align_; }
  CMangaSystem* GetSystem() const { return system_; }
  CMangaSystem* GetSettings() const { return system_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetDpi() const { return dpi_; }
  // 0 or less stores 600.
  void SetDpi(int32_t dpi) { dpi_ = dpi <= 0 ? 600 : dpi; }
  double GetPreviewScale() const { return previewScale_; }

 protected:
  CMangaAlign* align_;
  CMangaSystem* system_;
  int32_t width_ = 10;
  int32_t height_ = 10;
  int32_t dpi_ = 600;
  double previewScale_ = 0.25;
};

}  // namespace gesk
