/*
 * Assembles the wizard in its constructor, handing the pages one shared state and adding them in
 * display order.
 */
#include "wizard/wizz_prop.h"

#include "ui/resources.h"

// The pages get the member shared_, since the parameter dies when the constructor returns.
CWizzProp::CWizzProp(const std::string& caption, CWnd* parent, int startPage,
                     const QImage& watermark, const void* palette, const QImage& header,
                     WizardShared shared)
    : CPropertySheetEx(caption, parent, startPage, watermark, palette, header),
      shared_(shared),
      firstPage_(shared_),
      secondPage_(shared_),
      finishPage_(shared_) {
  AddPage(&firstPage_);
  AddPage(&secondPage_);
  AddPage(&finishPage_);
  m_psh.dwFlags |= kStyleFlags;
  m_psh.hIcon = ui::LoadResourceIcon(kIconId);
}
