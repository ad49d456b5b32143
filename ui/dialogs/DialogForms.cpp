/*
 * Builds the program's dialogs in one go and takes them down in another, each through a global
 * pointer that other code uses to reach the form. Both functions name the same set of globals, so
 * a new dialog needs its include here, a line in the first function and a line in the second. The
 * forms are Qt widgets, so both calls belong within the lifetime of the QApplication object, with
 * creation before a dialog's first use and destruction after its last.
 */
#include "ui/dialogs/DialogForms.h"

#include "ui/FormInstance.h"
#include "ui/dialogs/BrushDesignWin.h"
#include "ui/dialogs/TextureNameWin.h"
#include "ui/dialogs/TexturePropertyWin.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/EnvWin.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/FilterBalanceWin.h"
#include "ui/dialogs/FilterChannelWin.h"
#include "ui/dialogs/FilterContrastWin.h"
#include "ui/dialogs/FilterGaussWin.h"
#include "ui/dialogs/FilterHSVWin.h"
#include "ui/dialogs/FilterLevelWin.h"
#include "ui/dialogs/FilterLineWins.h"
#include "ui/dialogs/FilterMosaicWin.h"
#include "ui/dialogs/FilterMotionWin.h"
#include "ui/dialogs/FilterNoiseWin.h"
#include "ui/dialogs/FilterPosterWin.h"
#include "ui/dialogs/FilterRadialWin.h"
#include "ui/dialogs/FilterTonecurveWin.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/MoveItemWin.h"
#include "ui/dialogs/MoveWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DPropertyWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectAddPolygonWin.h"
#include "ui/dialogs/ObjectAddWin.h"
#include "ui/dialogs/ObjectComicWin.h"
#include "ui/dialogs/ObjectImgWin.h"
#include "ui/dialogs/ObjectPropertyWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/ZoomWin.h"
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
#include "ui/dialogs/PrintOutWin.h"
#include "ui/dialogs/ScanSourceWin.h"
#include "ui/dialogs/TabWin.h"

namespace gesk {

// The form constructors run here, so whatever they read has to be ready before this call. Since a
// form lives on between showings, its controls keep their values unless the form or a caller
// resets them: a style chosen in FormDither is still selected the next time it opens.
void CreateDialogForms() {
  CreateFormInstance(FormObject3D);
  CreateFormInstance(FormObject3DProperty);
  CreateFormInstance(FormSleepPSD);
  CreateFormInstance(FormSelectRange);
  CreateFormInstance(FormGridSet);
  CreateFormInstance(FormSnapName);
  CreateFormInstance(FormExport);
  CreateFormInstance(FormRasterizeOption);
  CreateFormInstance(FormKomaDiv);
  CreateFormInstance(FormResample);
  // The 2 belongs to the global's name, though the header is plain ResizeWin.h; the destroy list
  // has to use the same spelling.
  CreateFormInstance(FormResize2);
  CreateFormInstance(FormRot);
  CreateFormInstance(FormSelectExtend);
  CreateFormInstance(FormSelectBorder);
  CreateFormInstance(FormSelectMode);
  // This pointer starts as null in DitherWin.cpp, so code that runs before this line must not call
  // through it.
  CreateFormInstance(FormDither);
  CreateFormInstance(FormNew);
  CreateFormInstance(FormMove);
  CreateFormInstance(FormMoveItem);
  CreateFormInstance(FormBrushDesign);
  CreateFormInstance(FormTextureProperty);
  CreateFormInstance(FormTextureName);
  CreateFormInstance(FormObjectText);
  CreateFormInstance(FormObjectAdd);
  CreateFormInstance(FormObjectAddPolygon);
  CreateFormInstance(FormObjectProperty);
  CreateFormInstance(FormObjectImg);
  CreateFormInstance(FormObjectComic);
  CreateFormInstance(FormZoom);
  CreateFormInstance(FormPSDOption);
  CreateFormInstance(FormFilterGauss);
  CreateFormInstance(FormFilterPoster);
  CreateFormInstance(FormFilterMosaic);
  // This form and the next two have no header of their own name among the includes, so search for
  // the global, not for a file name, to find the declaration.
  CreateFormInstance(FormFilterConcent);
  CreateFormInstance(FormFilterRyusen);
  CreateFormInstance(FormFilterUni);
  CreateFormInstance(FormFilterLevel);
  CreateFormInstance(FormFilterTonecurve);
  CreateFormInstance(FormFilterHSV);
  CreateFormInstance(FormFilterChannel);
  CreateFormInstance(FormFilterBalance);
  CreateFormInstance(FormFilterContrast);
  CreateFormInstance(FormFilterMotion);
  CreateFormInstance(FormFilterRadial);
  CreateFormInstance(FormFilterNoise);
  CreateFormInstance(FormTab);
  CreateFormInstance(FormPrintOut);
  CreateFormInstance(FormScanSource);
  // Like the line filters, this form has no include named after it.
  CreateFormInstance(FormScanOption);
  CreateFormInstance(FormEnv);
}

// Runs through the forms largely in reverse order of creation, from FormEnv back to the first
// ones, with two groups that depart from it. Once a form is gone its global may no longer be used,
// so callers have to be finished with the dialogs by then.
void DestroyDialogForms() {
  DestroyFormInstance(FormEnv);
  DestroyFormInstance(FormScanOption);
  DestroyFormInstance(FormScanSource);
  DestroyFormInstance(FormPrintOut);
  DestroyFormInstance(FormTab);
  DestroyFormInstance(FormFilterNoise);
  DestroyFormInstance(FormFilterRadial);
  DestroyFormInstance(FormFilterMotion);
  DestroyFormInstance(FormFilterContrast);
  DestroyFormInstance(FormFilterBalance);
  DestroyFormInstance(FormFilterChannel);
  DestroyFormInstance(FormFilterHSV);
  DestroyFormInstance(FormFilterTonecurve);
  DestroyFormInstance(FormFilterLevel);
  DestroyFormInstance(FormFilterUni);
  DestroyFormInstance(FormFilterRyusen);
  DestroyFormInstance(FormFilterConcent);
  DestroyFormInstance(FormFilterMosaic);
  DestroyFormInstance(FormFilterPoster);
  DestroyFormInstance(FormFilterGauss);
  DestroyFormInstance(FormPSDOption);
  DestroyFormInstance(FormZoom);
  DestroyFormInstance(FormObjectComic);
  DestroyFormInstance(FormObjectImg);
  DestroyFormInstance(FormObjectProperty);
  DestroyFormInstance(FormObjectAddPolygon);
  DestroyFormInstance(FormObjectAdd);
  DestroyFormInstance(FormObjectText);
  // These four, down to FormTextureName, go in the order they were created, not in reverse; the
  // reverse order resumes with FormMove.
  DestroyFormInstance(FormMoveItem);
  DestroyFormInstance(FormBrushDesign);
  DestroyFormInstance(FormTextureProperty);
  DestroyFormInstance(FormTextureName);
  DestroyFormInstance(FormMove);
  DestroyFormInstance(FormNew);
  DestroyFormInstance(FormDither);
  DestroyFormInstance(FormSelectMode);
  DestroyFormInstance(FormSelectBorder);
  DestroyFormInstance(FormSelectExtend);
  DestroyFormInstance(FormRot);
  DestroyFormInstance(FormResize2);
  DestroyFormInstance(FormResample);
  DestroyFormInstance(FormKomaDiv);
  DestroyFormInstance(FormRasterizeOption);
  DestroyFormInstance(FormExport);
  DestroyFormInstance(FormSnapName);
  DestroyFormInstance(FormGridSet);
  DestroyFormInstance(FormSelectRange);
  DestroyFormInstance(FormSleepPSD);
  // The second departure: FormObject3D was created first of all, yet goes before
  // FormObject3DProperty.
  DestroyFormInstance(FormObject3D);
  DestroyFormInstance(FormObject3DProperty);
}

}  // namespace gesk
