#pragma once
// CWizzProp: the export wizard, a modal wizard sheet of three pages in this order: the
// welcome page (target file and options), the title data page and the finish page. The
// sheet owns its pages, fixes their order and its style, and returns how it was closed:
// 12325 after Finish, 2 after Cancel or when the first page asked for the configuration
// dialog. It is shown again as the same object after such a visit; each showing starts on
// the welcome page and the pages keep their values.

#include <QImage>
#include <string>

#include "ui/property_sheet.h"
#include "wizard/finish_page.h"
#include "wizard/first_page.h"
#include "wizard/second_page.h"
#include "wizard/wizard_shared.h"

class CWizzProp : public CPropertySheetEx {
 public:
  static constexpr int kIconId = 201;
  // Wizard-97 style, context help in the wizard, Help button, creation callback, an icon.
  static constexpr uint32_t kStyleFlags = 0x1001302;

  CWizzProp(const std::string& caption, CWnd* parent, int startPage, const QImage& watermark,
            const void* palette, const QImage& header, WizardShared shared);

  // Page 0, 1 and 2 by their kind.
  CFirstPage& FirstPage() { return firstPage_; }
  CSecondPage& TitlePage() { return secondPage_; }
  CFinishPage& FinishPage() { return finishPage_; }

 private:
  WizardShared shared_;  // declared before the pages that refer to it
  CFirstPage firstPage_;
  CSecondPage secondPage_;
  CFinishPage finishPage_;
};
