#pragma once
// Dispatch ids of the spreadsheet object model's members used by the export.

#include "sheet/automation.h"

namespace sheet::dispid {

inline constexpr DispId kValue = 0x6;             // Range.Value (put)
inline constexpr DispId kName = 0x6E;             // Worksheet.Name (get, put)
inline constexpr DispId kCount = 0x76;            // Workbooks/Worksheets.Count (get)
inline constexpr DispId kItem = 0xAA;             // Workbooks/Worksheets.Item (get)
inline constexpr DispId kSaveCopyAs = 0xAF;       // Workbook.SaveCopyAs
inline constexpr DispId kRange = 0xC5;            // Worksheet.Range (get)
inline constexpr DispId kClose = 0x115;           // Workbook.Close
inline constexpr DispId kQuit = 0x12E;            // Application.Quit
inline constexpr DispId kActivate = 0x130;        // Workbook/Worksheet.Activate
inline constexpr DispId kActiveSheet = 0x133;     // Workbook.ActiveSheet (get)
inline constexpr DispId kWorksheets = 0x1EE;      // Workbook.Worksheets (get)
inline constexpr DispId kNext = 0x1F6;            // Worksheet.Next (get)
inline constexpr DispId kWorkbooks = 0x23C;       // Application.Workbooks (get)
inline constexpr DispId kOpen = 0x2AA;            // Workbooks.Open
inline constexpr DispId kPageSetup = 0x3E6;       // Worksheet.PageSetup (get)
inline constexpr DispId kPrintArea = 0x3F6;       // PageSetup.PrintArea (get, put)

}  // namespace sheet::dispid
