/*
 * Global column and row marks, each of the 257 entries starting selected.
 */
#include "model/marks.h"

namespace turnel {

namespace {
TCrIs allSelected() {
  TCrIs m;
  m.fill(crSelected);
  return m;
}
}  // namespace

TCrIs ColumnMarks = allSelected();
TCrIs RowMarks = allSelected();

}  // namespace turnel
