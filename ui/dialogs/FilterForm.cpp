/*
 * Runs one opening of a filter dialog against the host installed with SetFilterHost. RunDialog
 * calls the derived form's hooks in a fixed order, ResetControls, FormShow, FormActivate, the
 * modal show, FormClose, then Apply on OK, with the view's preview open throughout. The derived
 * forms hand their filter to RunPreview for the canvas or to RunApply for the layer, and both
 * return early when there is no host.
 */
#include "ui/dialogs/FilterForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <new>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/RefreshFlags.h"
#include "ops/EditHost.h"
#include "platform/Platform.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Returns a reference so that FilterHost and SetFilterHost share one slot. Nothing here deletes
// the host, so its owner must keep it alive or set the slot back to null.
IFilterHost*& Host() {
  static IFilterHost* host = nullptr;
  return host;
}

}  // namespace

IFilterHost* FilterHost() { return Host(); }
void SetFilterHost(IFilterHost* host) { Host() = host; }

TFormFilter::TFormFilter(const char* objectName, const char* caption) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setLayout(new QVBoxLayout(this));
}

QCheckBox* TFormFilter::AddPreviewBox() {
  CheckBoxPreview = new QCheckBox(QString::fromUtf8("プレビュー(&P)"), this);
  CheckBoxPreview->setObjectName("CheckBoxPreview");
  CheckBoxPreview->setChecked(true);
  layout()->addWidget(CheckBoxPreview);
  return CheckBoxPreview;
}

void TFormFilter::AddButtons() {
  auto* row = new QHBoxLayout;
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  row->addStretch();
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  // The cast relies on the QVBoxLayout made in the constructor, so a derived form must not install
  // another kind of layout before calling this.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFilter::FormActivate() {
  if (BitBtnOk && BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

int TFormFilter::CurrentLayerKind() {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  const CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  return layer ? layer->GetType() : -1;
}

int TFormFilter::RunDialog() {
  IFilterHost* host = FilterHost();
  CMangaView* view = host ? host->FilterView() : nullptr;
  if (!view || !host->FilterController()) return mrCancel;
  // The preview has to be open before the hooks run, since a FormShow may already draw one, as the
  // blur dialog's does.
  view->BeginPreview();
  ResetControls();
  FormShow();
  FormActivate();
  const int result = ExecModal(*this);
  // Comes before Apply so that a form can stop its timer first and no late tick starts a preview
  // during the apply.
  FormClose();
  if (result == mrOk) {
    Apply();
    host->RefreshPanels(RF_LAYER_LIST | RF_NAVI_LAYOUT);
  }
  view->EndPreview();
  host->RedrawFilterView();
  return result;
}

void TFormFilter::RunPreview(const TPreviewFilter& filter) {
  IFilterHost* host = FilterHost();
  CMangaView* view = host ? host->FilterView() : nullptr;
  if (!view) return;
  try {
    PreviewLayerFilter(*view, filter);
  } catch (const std::bad_alloc&) {
    // Without memory for its copy the preview shows the layer unchanged.
    view->BeginPreview();
  }
  host->RedrawFilterView();
}

void TFormFilter::RunApply(const TLayerFilter& filter) {
  IFilterHost* host = FilterHost();
  if (!host || !host->FilterController()) return;
  // Results other than kNoMemory, success included, need no message and end here.
  if (ApplyLayerFilter(host->FilterController(), host->FilterWindow(), filter) !=
      EFilterApply::kNoMemory)
    return;
  // Refused like every command that runs out of memory: the program's own
  // warning, with the size of the page.
  const CMangaEngine* document =
      host->FilterController() ? host->FilterController()->EditDocument() : nullptr;
  // Widened to 64 bits before the multiplication: a page of 30000 x 30000 needs 3,600,000,000
  // bytes, more than a 32-bit int holds.
  ShowNotEnoughMemory(document ? int64_t(document->GetWidth()) * document->GetHeight() * 4 : 0);
}

}  // namespace gesk
