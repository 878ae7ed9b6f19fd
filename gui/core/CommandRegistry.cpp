/*
 * Builds the main window's one command table the first time MainWindowCommands is called, then
 * hands out the same const table on every later call. Add refuses an id that is already listed by
 * throwing std::logic_error, so a repeated id fails when the table is first built. Find scans the
 * rows in order and returns the first whose id is equal. WebSiteCommands is a fixed list of ids
 * that are rows of this table.
 */
#include "gui/core/CommandRegistry.h"

#include <stdexcept>

namespace qorv {

// The duplicate check goes through Find, so building n commands costs about n²/2 id comparisons. A
// throw leaves the table as it was before this row.
void TCommandRegistry::Add(TCommandInfo info) {
    if (Find(info.Id)) throw std::logic_error("Command listed twice: " + info.Id.toStdString());
    commands_.push_back(std::move(info));
}

// The pointer points into commands_ and holds only until the next Add, which may reallocate. The
// static table is never added to after it is built, so pointers into it last.
const TCommandInfo* TCommandRegistry::Find(const QString& id) const {
    for (const TCommandInfo& command : commands_)
        if (command.Id == id) return &command;
    return nullptr;
}

namespace {

TCommandRegistry MakeMainWindowCommands() {
    using G = TCommandGroup;
    TCommandRegistry registry;
    // The defaulted trailing parameters follow TCommandInfo's field order: shortcut, icon,
    // checkable. Most rows give only id, key, caption and group.
    const auto add = [&](QString id, QString key, QString caption, G group, QString shortcut = {}, QString icon = {},
                         bool checkable = false) {
        registry.Add({std::move(id), std::move(key), std::move(caption), group, std::move(shortcut), std::move(icon),
                      checkable});
    };
    add("add_files", "lang.mniaddfiles", "Add &files...", G::Add, {}, "document-open");
    add("add_folders", "lang.mniaddfolders", "Add f&olders...", G::Add, {}, "folder-open");
    add("list_load", "lang.mniloadlist", "&Load list...", G::List, {}, "document-import");
    add("list_clear", "lang.mniclearlist", "&Clear list", G::List, {}, "edit-clear");
    add("list_export", "lang.mniexportlist", "Export...", G::List, {}, "document-export");
    add("list_top", "lang.mnilisttop", "Move Top", G::List, {}, "go-top");
    add("list_up", "lang.mnilistup", "Move Up", G::List, {}, "go-up");
    add("list_down", "lang.mnilistdown", "Move Down", G::List, {}, "go-down");
    add("list_bottom", "lang.mnilistbottom", "Move Bottom", G::List, {}, "go-bottom");
    add("list_refresh", "lang.mnirefresh", "Refresh", G::List, {}, "view-refresh");
    // Rows ending in true are checkable toggles. Their checked state lives in the one action the
    // window makes per row.
    add("auto_test", "lang.mniautorefresh", "Auto test", G::Options, {}, "media-playlist-repeat", true);
    add("pair_renaming", "lang.mnipairrenaming", "Pair renaming", G::Options, {}, "insert-link", true);
    add("thumbnails", "lang.mnithumbnails", "Thumbnails", G::Options, {}, "view-preview", true);
    // The caption "Refresh" appears here and on list_refresh. Only ids must be unique; captions
    // and groups may repeat.
    add("test_names", "lang.mnitestnames", "Refresh", G::Options, {}, "view-refresh");
    add("settings", "lang.mnisettings", "Settings", G::Options, {}, "preferences-system");
    add("undo_batches", "lang.mniundobatch", "&Undo batch...", G::Tools, {}, "edit-undo");
    // The Import button drops down the two CSV imports.
    add("import", "lang.mniimport", "Import", G::Tools, {}, "document-import");
    add("import_files_csv", "lang.mniimportfilescsvfile", "Files from CSV", G::Hidden);
    add("import_data_csv", "lang.mniimportcsvdata", "Data from CSV", G::Hidden);
    // Metadata of the listed files: one field written into many, place names overridden.
    add("metadata_write", "lang.mnimetadata", "Write &metadata...", G::Tools, {}, "document-edit");
    add("gps_values", "lang.mnigpsvalues", "&GPS values...", G::Tools, {}, "mark-location");
    add("command_line", "lang.mnicommandlineconfig", "&Command line...", G::Tools, {}, "utilities-terminal");
    // list_find and start_batch are the only rows with a shortcut, written in QKeySequence's
    // portable form.
    add("list_find", "lang.mnisearch", "Find", G::Hidden, "Ctrl+F", "edit-find");
    add("start_batch", "lang.btnstartbatch", "Start batch", G::Hidden, "F9", "media-playback-start");
    add("help_user_guide", "lang.mniuserguide", "&User guide...", G::Help, {}, "help-contents");
    add("help_forum", "lang.mniforum", "Visit the online &forum...", G::Help, {}, "help-faq");
    add("help_check_version", "lang.mnichecknewversion", "Check for &new version...", G::Help, {},
        "system-software-update");
    add("help_about", "lang.mniabout", "&About...", G::Help, {}, "help-about");
    add("name_collision_rule", "lang.lbltoolbarnamecollisionrule", "Name collision rule", G::Hidden);
    // The three sizing rows are each checkable on their own. Nothing in the table makes them
    // exclusive.
    add("menu_sizing_normal", "lang.txtnormal", "Normal", G::Layout, {}, {}, true);
    add("menu_sizing_compact", "lang.txtcompact", "Compact", G::Layout, {}, {}, true);
    add("menu_sizing_supercompact", "lang.txtsupercompact", "Super compact", G::Layout, {}, {}, true);
    add("menu_group_names", "lang.mnimenugroupnames", "Show menu group names", G::Layout, {}, {}, true);
    add("left_methods", "lang.btnleftpanelmethods", "Renaming methods", G::Hidden, {}, {}, true);
    add("left_folders", "lang.btnleftpanelfolders", "Folder panel", G::Hidden, {}, {}, true);
    add("left_details", "lang.btnleftpanelitemdetails", "Item details", G::Hidden, {}, {}, true);
    add("left_preview", "lang.btnleftpanelpreview", "Preview", G::Hidden, {}, {}, true);
    // The same holds for the two mode rows: each is a separate checkable command.
    add("file_mode", "lang.btnfilemode", "Rename Files", G::Hidden, {}, {}, true);
    add("folder_mode", "lang.btnfoldermode", "Rename Folders", G::Hidden, {}, {}, true);
    return registry;
}

} // namespace

const TCommandRegistry& MainWindowCommands() {
    // Function-local static: built once, with thread-safe initialisation under C++ rules. If Add
    // throws during the build, that call propagates the exception and the next call tries the
    // build again.
    static const TCommandRegistry registry = MakeMainWindowCommands();
    return registry;
}

const QStringList& WebSiteCommands() {
    // Both ids name Help rows of the table above.
    static const QStringList ids{"help_forum", "help_check_version"};
    return ids;
}

} // namespace qorv
