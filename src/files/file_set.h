// The files one save writes, as one set. A writer names all its files from one base path
// (the chosen path without extension) and its options before it writes any; the
// "File OverWrite" rule then applies to the whole set: with it on, one question lists
// every existing file the save would replace; with it off, one numbered base is chosen
// under which none of the set's files exists yet. A save that fails part-way says which
// files of the set were written and which were not.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "files/user_prompt.h"

namespace turnel {

// The paths a save writes under `base`. The same function must give the names the
// writer then uses, so it is declared next to each writer. The first path is the save's
// main file (the one the status line names: the mesh, the most detailed document, the
// first prim); the order of the rest is free.
using FileSetNames = std::function<QStringList(const QString& base)>;

struct FileSetChoice {
  QString base;          // the base to write under
  QStringList paths;     // names(base)
  QStringList existing;  // those of paths that exist now (always empty with overwrite off)
  bool renamed = false;  // base is a numbered form of the one asked for
};

// overwrite ("File OverWrite") on: base as given, existing lists the set's files that
// are there. Off: the first of NumberedBase(base, 0, 1, 2, ...) under which none of the
// set's files exists.
FileSetChoice ChooseFileSet(const QString& base, const FileSetNames& names, bool overwrite);

// The overwrite question: for one file "<name> already exists.\r\nDo you want to replace
// it?", for several "These files already exist:\r\n<name>\r\n...\r\nDo you want to replace
// them?". Names without folders.
QString OverwriteQuestion(const QStringList& existing);

// Asks OverwriteQuestion through prompt (title "Confirm"); true for Yes. True without
// asking when existing is empty.
bool ConfirmOverwriteSet(const QStringList& existing, UserPrompt& prompt);

// A failed save's message: the writer's error, then, when some files of the set were
// written, "Written: a, b. Not written: c, d." (names without folders).
QString PartialSaveMessage(const QString& error, const QStringList& planned,
                           const QStringList& written);

// "Saved vase.xml" for one file, "Saved vase-high.dae and 5 more files" for several,
// naming the first planned file that was written (else the last one written); "" when
// nothing was written.
QString SavedFilesSummary(const QStringList& planned, const QStringList& written);

}  // namespace turnel
