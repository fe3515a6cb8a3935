#pragma once
// CSecondPage: the export wizard's title data page (template 204). It holds the wizard's
// title data and shows it in five fields, so that the user can check and correct what was
// read from the drawing's title block (or type it when there is none) before the finish page
// shows and exports it. Nothing is validated and nothing goes back into the drawing.

#include "drawing/title_data.h"
#include "ui/property_sheet.h"
#include "wizard/wizard_shared.h"

class CSecondPage : public CPropertyPageEx {
 public:
  static constexpr int IDD = 204;
  static constexpr int kDrawingNumberEdit = 241;
  static constexpr int kDescription1Edit = 204;
  static constexpr int kDescription2Edit = 1030;
  static constexpr int kAuthorEdit = 242;
  static constexpr int kDatePicker = 213;

  explicit CSecondPage(WizardShared& shared);

  void DoDataExchange(CDataExchange* pDX) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

  TitleData titleData;

 private:
  WizardShared& shared_;
};
