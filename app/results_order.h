// The results list's sort keys and its type-ahead: by column, the status
// value as a number, or the name, date text, url or source without regard
// to case; and the next row whose name starts with a typed character.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "project/project_node.h"

namespace app {

// The results list's columns.
enum ResultsColumn : int { kColumnState = 0, kColumnTitle, kColumnSize, kColumnUrl, kColumnSource };

// Negative, 0 or positive as a sorts before, with or after b in column.
int compare_rows(const project::ProjectNode& a, const project::ProjectNode& b, int column);

// The first row after current (wrapping round once, current last) whose
// name starts with typed, ignoring case; -1 when none. name_at gives the
// name of a row as the list shows it.
int type_ahead_row(int rows, int current, std::string_view typed,
                   const std::function<const std::string&(int row)>& name_at);

}  // namespace app
