# Read by ctest after the tests were discovered: LibreOffice needs time to start and convert.
set_tests_properties(ExportWizard.LibreOfficeReadsTheExportedWorkbook
  PROPERTIES LABELS interop TIMEOUT 300)
