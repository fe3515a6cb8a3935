# Read by ctest after the tests were discovered: the test that has LibreOffice convert the
# written workbook is labelled and given time for it.
set_tests_properties(ExportRunTest.ExampleTemplateFilledAsTheDemoDoesIt
  PROPERTIES LABELS interop TIMEOUT 300)
