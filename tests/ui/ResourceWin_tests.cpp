/*
 * Checks the icons held by the resource form and the function that copies one into an image. The
 * first test walks the form's list of names and compares label, normal picture and double-size
 * picture; the second captures pictures by name, including an unknown one.
 */
#include "ui/ResourceWin.h"

#include <gtest/gtest.h>
#include <QImage>

#include <set>

#include "image/Image32.h"
#include "support/QtTestApp.h"
#include "ui/FormInstance.h"

namespace gesk {
namespace {

QSize ExpectedSize(const std::string& name) {
  // rfind with position 0 matches only at the start, so this is a prefix test.
  if (name.rfind("ImageCurve", 0) == 0) return {20, 20};
  if (name.rfind("ImageAlign", 0) == 0) return {18, 18};
  return {24, 22};
}

TEST(ResourceForm, EveryIconHasItsSizeAndADoubleSizePicture) {
  CQtTestApp app;
  CreateFormInstance(FormResource);
  const auto& names = TFormResource::ImageNames();
  EXPECT_EQ(names.size(), 46u);
  // A set drops duplicates, so equal counts mean that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const QSize size = ExpectedSize(name);
    QLabel* image = FormResource->Image(name.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(image->size(), size);
    // A picture that fails to load has size 0 x 0, so the size checks below also catch a missing
    // file.
    const QImage one(QString(":/kelvor/icons/%1.png").arg(name.c_str()));
    const QImage two(QString(":/kelvor/icons/%1@2x.png").arg(name.c_str()));
    EXPECT_EQ(one.size(), size);
    EXPECT_EQ(two.size(), size * 2);
  }
  EXPECT_EQ(FormResource->Image("ImageNothing"), nullptr);
  // The form has to go before the application object, which is destroyed at the end of the test.
  DestroyFormInstance(FormResource);
}

TEST(ResourceForm, CaptureCopiesThePictureOpaqueOrLeavesWhite) {
  CQtTestApp app;
  CImage32 image;
  ASSERT_TRUE(CaptureResourcePicture("ImageBrushBrush", image, 24, 22));
  bool inked = false;
  for (int i = 0; i < 24 * 22; ++i) {
    EXPECT_EQ(image.Pixels()[i] >> 24, 0xFFu);
    inked |= image.Pixels()[i] != 0xFFFFFFFFu;
  }
  EXPECT_TRUE(inked);
  ASSERT_TRUE(CaptureResourcePicture("ImageAlignShapeCm", image, 36, 36));  // scaled
  EXPECT_FALSE(CaptureResourcePicture("ImageNothing", image, 18, 18));
  // A failed capture still leaves the image in the requested size, filled with opaque white.
  for (int i = 0; i < 18 * 18; ++i) ASSERT_EQ(image.Pixels()[i], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gesk
