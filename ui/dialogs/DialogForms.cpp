#include "ui/dialogs/DialogForms.h"

#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectBorderWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/dialogs/SelectModeWin.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/dialogs/SleepPSDWin.h"
#include "ui/dialogs/SnapNameWin.h"

namespace gesk {

namespace {

template <class T>
void Create(T*& instance) {
  if (!instance) instance = new T;
}

template <class T>
void Destroy(T*& instance) {
  delete instance;
  instance = nullptr;
}

}  // namespace

void CreateDialogForms() {
  Create(FormObject3D);
  Create(FormSleepPSD);
  Create(FormSelectRange);
  Create(FormGridSet);
  Create(FormSnapName);
  Create(FormExport);
  Create(FormRasterizeOption);
  Create(FormKomaDiv);
  Create(FormResample);
  Create(FormResize2);
  Create(FormRot);
  Create(FormSelectExtend);
  Create(FormSelectBorder);
  Create(FormSelectMode);
  Create(FormDither);
  Create(FormNew);
  Create(FormObjectText);
  Create(FormPSDOption);
}

void DestroyDialogForms() {
  Destroy(FormPSDOption);
  Destroy(FormObjectText);
  Destroy(FormNew);
  Destroy(FormDither);
  Destroy(FormSelectMode);
  Destroy(FormSelectBorder);
  Destroy(FormSelectExtend);
  Destroy(FormRot);
  Destroy(FormResize2);
  Destroy(FormResample);
  Destroy(FormKomaDiv);
  Destroy(FormRasterizeOption);
  Destroy(FormExport);
  Destroy(FormSnapName);
  Destroy(FormGridSet);
  Destroy(FormSelectRange);
  Destroy(FormSleepPSD);
  Destroy(FormObject3D);
}

}  // namespace gesk
