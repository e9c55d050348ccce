// A program's --help text as a manual page (roff, man macros), in the way
// the help is laid out:
//   usage: PROGRAM ...              the synopsis
//   the first paragraph             NAME (its first sentence) and the
//                                   start of DESCRIPTION
//   Heading:                        a subsection (column 0, ends in ':')
//     TAG    text                   an item: TAG in bold, the text beside
//     TAG                           it or on the lines indented deeper
//       text                        below
//     text                          a paragraph of its own
//   text at column 0                a paragraph
// --version's first line gives the page's version.
#pragma once

#include <string>
#include <string_view>

namespace man_page {

struct Page {
    std::string name;     // "hsctool"
    int section = 1;
    std::string help;     // what --help printed
    std::string version;  // what --version printed
};

std::string HelpToMan(const Page& page);

}  // namespace man_page
