// Writes the bash completion of turnel4-cli from its template, filling in what the program
// itself knows, so that the completion follows the tool:
//   make_completion HELP TEMPLATE OUT
// HELP is the text `turnel4-cli --help` prints. From it come the commands (the first word of
// each entry under "Commands:"), the options (every word of it that starts with "--", and
// -c) and the file types ("Reads:" and "Writes:"); the setting keys come from the settings
// store, as a fresh Setup.ini would list them. The template's @COMMANDS@, @OPTIONS@,
// @READS@, @WRITES@ and @SETTING_KEYS@ are replaced.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace {

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A word for a bash array in single quotes.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_completion HELP TEMPLATE OUT\n");
    return 2;
  }
  std::string help, script;
  if (!readFile(argv[1], help) || !readFile(argv[2], script)) {
    std::fprintf(stderr, "make_completion: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }

  std::vector<std::string> commands, reads, writes;
  std::set<std::string> options = {"-c"};
  bool inCommands = false;
  for (const std::string& line : lines(help)) {
    if (!line.empty() && line[0] != ' ') inCommands = line == "Commands:";
    if (inCommands && line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
      const std::string word = line.substr(2, line.find(' ', 2) - 2);
      if (!word.empty() && word[0] != '-') commands.push_back(word);
    }
    for (const char* prefix : {"Reads: ", "Writes: "}) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream words(line.substr(std::string(prefix).size()));
      std::string w;
      while (words >> w) {
        if (w[0] == '.') w.erase(0, 1);  // ".xml" -> "xml", as _filedir wants it
        (prefix[0] == 'R' ? reads : writes).push_back(w);
      }
    }
    for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
      std::size_t end = at + 2;
      while (end < line.size() &&
             (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-'))
        ++end;
      if (end > at + 2 && std::isalpha(static_cast<unsigned char>(line[at + 2])))
        options.insert(line.substr(at, end - at));
    }
  }
  if (commands.empty() || reads.empty() || writes.empty()) {
    std::fprintf(stderr, "make_completion: %s lists no commands or no file types\n", argv[1]);
    return 1;
  }

  // The keys, as the store writes them into a fresh file.
  const std::string ini = std::string(argv[3]) + ".keys.ini";
  if (!turnel::SettingsSave(turnel::SettingsDefaults(), ini, false)) {
    std::fprintf(stderr, "make_completion: cannot write %s\n", ini.c_str());
    return 1;
  }
  std::string iniText;
  readFile(ini, iniText);
  std::error_code ec;
  std::filesystem::remove(ini, ec);
  std::vector<std::string> keys;
  for (const std::string& line : lines(iniText)) {
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == '[' || eq == std::string::npos || eq == 0) continue;
    keys.push_back(quoted(line.substr(0, eq)));
  }
  if (keys.empty()) {
    std::fprintf(stderr, "make_completion: the settings store wrote no keys\n");
    return 1;
  }

  replaceAll(script, "@COMMANDS@", joined(commands));
  replaceAll(script, "@OPTIONS@", joined({options.begin(), options.end()}));
  replaceAll(script, "@READS@", joined(reads));
  replaceAll(script, "@WRITES@", joined(writes));
  replaceAll(script, "@SETTING_KEYS@", joined(keys));
  std::ofstream out(argv[3], std::ios::binary);
  out << script;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_completion: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
