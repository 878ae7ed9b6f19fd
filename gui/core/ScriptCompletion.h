// What the script editor types for an entry of its completion list: the entries carry a signature and a
// description for the reader, the editor inserts only what the script needs.
#pragma once

#include <QString>

namespace qorv {

// "name(a, b): description" gives "name()", "metadata(key): description" keeps its argument ("metadata(key)"),
// "prop: description" gives "prop".
QString CompletionInsertText(const QString& entry);

} // namespace qorv
