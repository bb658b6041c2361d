// Writes a manual page (roff, man(7) macros) from a program's --help text, so that the page
// and the help never say different things:
//   make_manual HELP NAME VERSION INTRO TAIL OUT
// HELP is the text the program prints for --help. INTRO and TAIL hold what only the page
// says: the first line of INTRO is the one-line summary of the NAME section and the rest
// (roff) opens the DESCRIPTION; TAIL (roff) ends the page (files, environment, see also).
//
// The help text is read as it is laid out for the terminal:
// - "Usage: PROG ..." (or "usage:") and the following lines that start with PROG after their
//   indentation are the synopsis;
// - a line at column 0 that ends with ':' starts a section ("Commands:" gives COMMANDS);
// - inside a section, a line indented by two spaces starts an entry: the term runs up to the
//   first gap of two or more spaces, the description follows it and goes on in the lines
//   indented further; a term too long for its column stands alone on its line;
// - other lines at column 0 make paragraphs, separated by blank lines; a paragraph whose
//   lines are all "Word: text" becomes a list; "Exit status: ..." becomes EXIT STATUS.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const char* path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_manual: cannot read %s\n", path);
    ok = false;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::size_t indentOf(const std::string& line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool blank(const std::string& line) { return trim(line).empty(); }

// Text for a roff text line: backslashes escaped, a hyphen that starts a word (an option, a
// minus sign) written as the minus character, a leading control character neutralised.
std::string roff(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const bool wordStart = k == 0 || text[k - 1] == ' ' || text[k - 1] == '-' ||
                           text[k - 1] == '[' || text[k - 1] == '(' || text[k - 1] == '|' ||
                           text[k - 1] == '"';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && wordStart) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A term: its first word bold (the command or option), the rest as typed.
std::string term(const std::string& text) {
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) return "\\fB" + roff(text) + "\\fR";
  return "\\fB" + roff(text.substr(0, space)) + "\\fR" + roff(text.substr(space));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isListLine(const std::string& line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t k = 0; k < colon; ++k)
    if (!std::isalpha(static_cast<unsigned char>(line[k]))) return false;
  return true;
}

// Where the description of an entry line starts after a gap of two or more blanks, or npos.
std::size_t gapAfterTerm(const std::string& line) {
  const std::size_t gap = line.find("  ", 2);
  if (gap == std::string::npos) return gap;
  const std::size_t text = line.find_first_not_of(' ', gap);
  return text;
}

// The column of the descriptions in the section around line k: the one most entry lines use.
std::size_t descriptionColumn(const std::vector<std::string>& help, std::size_t k) {
  std::size_t first = k, last = k;
  while (first > 0 && !(indentOf(help[first - 1]) == 0 && !blank(help[first - 1]))) --first;
  while (last + 1 < help.size() && !(indentOf(help[last + 1]) == 0 && !blank(help[last + 1])))
    ++last;
  std::vector<std::size_t> counts;
  for (std::size_t n = first; n <= last; ++n) {
    if (indentOf(help[n]) != 2) continue;
    const std::size_t at = gapAfterTerm(help[n]);
    if (at == std::string::npos) continue;
    if (counts.size() <= at) counts.resize(at + 1);
    ++counts[at];
  }
  std::size_t best = std::string::npos, most = 0;
  for (std::size_t c = 0; c < counts.size(); ++c)
    if (counts[c] > most) most = counts[c], best = c;
  return best;
}

class Writer {
 public:
  explicit Writer(std::string program) : program_(std::move(program)) {}

  std::string convert(const std::vector<std::string>& help, const std::string& intro,
                      const std::string& tail, const std::string& version) {
    const std::size_t eol = intro.find('\n');
    const std::string summary = trim(intro.substr(0, eol));
    const std::string introText = eol == std::string::npos ? "" : intro.substr(eol + 1);
    std::size_t k = 0;
    while (k < help.size() && blank(help[k])) ++k;
    std::vector<std::string> synopsis;
    if (k < help.size()) {
      const std::string first = help[k];
      const std::string lower = upper(first.substr(0, 6));
      if (lower == "USAGE:") {
        synopsis.push_back(trim(first.substr(6)));
        ++k;
        while (k < help.size() && trim(help[k]).rfind(program_ + " ", 0) == 0 &&
               indentOf(help[k]) > 0)
          synopsis.push_back(trim(help[k++]));
        while (k < help.size() && trim(help[k]) == program_) synopsis.push_back(program_), ++k;
      }
    }

    out_ << ".TH " << upper(roff(program_)) << " 1 \"\" \"TURNEL4 " << roff(version)
         << "\" \"User Commands\"\n";
    out_ << ".SH NAME\n" << roff(program_) << " \\- " << roff(summary) << '\n';
    if (!synopsis.empty()) {
      out_ << ".SH SYNOPSIS\n";
      bool firstLine = true;
      for (const std::string& s : synopsis) {
        if (!firstLine) out_ << ".br\n";
        firstLine = false;
        out_ << term(s) << '\n';
      }
    }
    if (!trim(introText).empty()) {
      out_ << ".SH DESCRIPTION\n" << introText;
      if (introText.back() != '\n') out_ << '\n';
      inSection_ = true;
    }
    body(help, k);
    out_ << tail;
    if (!tail.empty() && tail.back() != '\n') out_ << '\n';
    return out_.str();
  }

 private:
  // The rest of the help after the synopsis: paragraphs, sections and their entries.
  void body(const std::vector<std::string>& help, std::size_t k) {
    bool& inSection = inSection_;
    std::vector<std::string> paragraph;
    std::string entryTerm, entryText;
    bool inEntry = false;
    auto flushEntry = [&] {
      if (!inEntry) return;
      out_ << ".TP\n" << term(entryTerm) << '\n' << roff(trim(entryText)) << '\n';
      inEntry = false;
      entryTerm.clear();
      entryText.clear();
    };
    auto flushParagraph = [&] {
      if (paragraph.empty()) return;
      bool list = true;
      for (const std::string& l : paragraph) list = list && isListLine(l);
      if (paragraph.front().rfind("Exit status:", 0) == 0) {
        std::string text = paragraph.front().substr(12);
        for (std::size_t n = 1; n < paragraph.size(); ++n) text += ' ' + paragraph[n];
        out_ << ".SH \"EXIT STATUS\"\n" << roff(trim(text)) << '\n';
        inSection = true;
      } else if (list) {
        for (const std::string& l : paragraph) {
          const std::size_t colon = l.find(": ");
          out_ << ".TP\n\\fB" << roff(l.substr(0, colon)) << "\\fR\n"
               << roff(trim(l.substr(colon + 2))) << '\n';
        }
      } else {
        if (!inSection) {
          out_ << ".SH DESCRIPTION\n";
          inSection = true;
        } else {
          out_ << ".PP\n";
        }
        std::string text;
        for (const std::string& l : paragraph) {
          if (!text.empty()) text += ' ';
          text += trim(l);
        }
        out_ << roff(text) << '\n';
      }
      paragraph.clear();
    };

    for (; k < help.size(); ++k) {
      const std::string& line = help[k];
      if (blank(line)) {
        flushEntry();
        flushParagraph();
        continue;
      }
      const std::size_t indent = indentOf(line);
      if (indent == 0) {
        flushEntry();
        const std::string text = trim(line);
        if (text.back() == ':' && paragraph.empty()) {
          std::string title = text.substr(0, text.size() - 1);
          out_ << ".SH \"" << upper(roff(title)) << "\"\n";
          inSection = true;
          continue;
        }
        paragraph.push_back(text);
        continue;
      }
      flushParagraph();
      if (indent == 2) {
        flushEntry();
        inEntry = true;
        std::size_t split = gapAfterTerm(line);
        // A term that fills its column leaves a single blank before the description.
        const std::size_t column = descriptionColumn(help, k);
        if (split == std::string::npos && column < line.size() && line[column - 1] == ' ' &&
            line[column] != ' ')
          split = column;
        if (split == std::string::npos) {
          entryTerm = trim(line);
        } else {
          entryTerm = trim(line.substr(0, split));
          entryText = trim(line.substr(split));
        }
        continue;
      }
      if (inEntry) {
        entryText += ' ' + trim(line);
      } else {
        paragraph.push_back(trim(line));
      }
    }
    flushEntry();
    flushParagraph();
  }

  std::string program_;
  std::ostringstream out_;
  bool inSection_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: make_manual HELP NAME VERSION INTRO TAIL OUT\n");
    return 2;
  }
  bool ok = true;
  const std::string help = readFile(argv[1], ok);
  const std::string intro = readFile(argv[4], ok);
  const std::string tail = readFile(argv[5], ok);
  if (!ok) return 1;
  if (trim(help).empty()) {
    std::fprintf(stderr, "make_manual: %s is empty\n", argv[1]);
    return 1;
  }
  Writer writer(argv[2]);
  const std::string page = writer.convert(lines(help), intro, tail, argv[3]);
  std::ofstream out(argv[6], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_manual: cannot write %s\n", argv[6]);
    return 1;
  }
  return 0;
}
