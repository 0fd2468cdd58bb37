#pragma once
// The peer of an icon pane or a picture: a GtkImage of the named picture file (a
// file of the program's resources, or an absolute path); an icon is scaled to
// its frame and drawn dim when its transform is the disabled one, a picture is
// shown at its natural size from its top-left (inside a container, as a
// picture is a view).

#include "LPanePeer.h"

#include <string>

class CGtkImagePeer : public LPanePeer
{
public:
    explicit CGtkImagePeer(LPane* inPane);
    GtkWidget* GetAccessibleWidget() const override { return mImage; }

    GtkLayout* GetChildContainer() override { return mContainer; }
    // The file the image shows; empty when none.
    const std::string& GetShownPath() const { return mShownPath; }

protected:
    void UpdateSelf(UInt32 inChanges) override;
    void UpdateAccessibleSelf(AtkObject* inAccessible) override;

private:
    GtkWidget* mImage = nullptr;
    GtkLayout* mContainer = nullptr;
    std::string mShownPath;
};
