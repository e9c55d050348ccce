// The title picture's layout: which cells are fixed and what the artist's
// cells may hold.
//
//   row 1, rows 22-25, column 80   blank
//   rows 2-17                      logo: blank or block elements; row 13 also
//                                  the crossing line, which stops one blank
//                                  short of every stroke it passes behind;
//                                  the digits "96" in columns 70-73 and 75-78,
//                                  rows 7-10, with column 74 between them blank
//   columns 12, 46, 61, 62         the shade pillars, cell by cell
//   row 18                         blank beside the pillars' lower ends
//   row 19                         upper frame line, posts in 12 and 62
//   row 20                         name row between the posts
//   row 21                         lower frame line with the tag field
#pragma once

#include <vector>

#include "tools/picture/diagnostic.h"
#include "tools/picture/screen.h"

namespace picture {

std::vector<Diagnostic> CheckLayout(const Screen& screen);

}  // namespace picture
