/* sheet-bench-xlsxwriter OUT ROWS [constant_memory]
 * Writes the cells that sheet-bench writes (title cells B1 to B3, ROWS lines of 21 columns
 * from row 5) into a new workbook with libxlsxwriter, converting the texts the way the
 * spreadsheet server does: whole numbers become numbers, the date a date. With
 * constant_memory, libxlsxwriter writes each row out as soon as the next one starts. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xlsxwriter.h>

enum { kColumns = 21, kFirstRow = 5 };

static void LineCell(char* out, size_t size, int line, int col) {
  switch (col) {
    case 0: snprintf(out, size, "%d", line + 1); break;
    case 1: snprintf(out, size, "%d", line % 9 + 1); break;
    case 2: snprintf(out, size, "4711-%d", 100000 + line); break;
    case 3: snprintf(out, size, "Sechskantschraube M8x%d", 20 + line % 40); break;
    case 4: snprintf(out, size, "verzinkt"); break;
    case 5: snprintf(out, size, "ISO 4017"); break;
    case 6: snprintf(out, size, "8.8"); break;
    case 7: snprintf(out, size, "Stahl"); break;
    case 8: snprintf(out, size, "S235JR"); break;
    case 9: snprintf(out, size, "0,%d", 100 + line % 900); break;
    case 10: snprintf(out, size, "%d", 100 + line % 500); break;
    case 13: snprintf(out, size, "00%d", line % 100); break;
    default: snprintf(out, size, "Wert %d/%d", line, col); break;
  }
}

/* A whole number of at most 15 digits without leading zeros. */
static int IsWholeNumber(const char* text) {
  size_t n = strlen(text);
  if (n == 0 || n > 15 || (text[0] == '0' && n > 1)) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "constant_memory") == 0)) {
    fprintf(stderr, "usage: sheet-bench-xlsxwriter OUT ROWS [constant_memory]\n");
    return 2;
  }
  const long rows = strtol(argv[2], NULL, 10);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  lxw_workbook_options options = {.constant_memory = argc == 4 ? LXW_TRUE : LXW_FALSE,
                                  .tmpdir = NULL};
  lxw_workbook* book = workbook_new_opt(argv[1], &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Stückliste");
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "dd\\.mm\\.yyyy");
  lxw_datetime date = {2026, 12, 18, 0, 0, 0};
  worksheet_write_string(sheet, 0, 1, "4711-000-01", NULL);
  worksheet_write_string(sheet, 1, 1, "Getriebegehäuse", NULL);
  worksheet_write_datetime(sheet, 2, 1, &date, dateFormat);
  char text[64];
  for (long line = 0; line < rows; ++line) {
    for (int col = 0; col < kColumns; ++col) {
      LineCell(text, sizeof text, (int)line, col);
      const lxw_row_t row = (lxw_row_t)(kFirstRow - 1 + line);
      if (IsWholeNumber(text)) {
        worksheet_write_number(sheet, row, (lxw_col_t)col, strtod(text, NULL), NULL);
      } else {
        worksheet_write_string(sheet, row, (lxw_col_t)col, text, NULL);
      }
    }
  }
  const lxw_error error = workbook_close(book);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (error != LXW_NO_ERROR) {
    fprintf(stderr, "sheet-bench-xlsxwriter: %s\n", lxw_strerror(error));
    return 1;
  }
  printf("%ld rows in %.3f s\n", rows,
         (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9);
  return 0;
}
