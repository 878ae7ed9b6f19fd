// What the engine may ask about the desktop program's registration with the desktop (".qorv" files opening
// with it, its file-manager context-menu entry). Only the desktop program knows how it registers itself, so
// it implements this interface and installs it; the engine never calls into the GUI. Without an installed
// implementation (the console program, tests) nothing counts as registered.
#pragma once

namespace qorv {

class TFileAssociation {
public:
    virtual ~TFileAssociation() = default;
    // True when files with the extension ".qorv" open with this program.
    virtual bool IsRegistered() const = 0;
    // True when the file managers offer this program's entry in their context menu.
    virtual bool IsContextMenuRegistered() const = 0;
};

// Installs the implementation that TConfig asks (borrowed: it must outlive its installation); nullptr
// removes it.
void SetFileAssociationProvider(const TFileAssociation* provider);
// The installed implementation, or nullptr.
const TFileAssociation* GetFileAssociationProvider();

} // namespace qorv
