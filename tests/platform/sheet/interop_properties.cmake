# Read by ctest after the interop tests were discovered: label them and give LibreOffice
# time to start, convert and quit.
set_tests_properties(
  InteropTest.OfficeProgramsReadTheCellsAndComputeTheFormulas
  InteropTest.SheetBenchFillsATemplateMadeElsewhere
  InteropTest.OfficeProgramsReadACopyOfAUtf16Template
  PROPERTIES LABELS interop TIMEOUT 300)
