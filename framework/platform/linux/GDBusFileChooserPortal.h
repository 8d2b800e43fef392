#pragma once

// The freedesktop file-chooser portal (org.freedesktop.portal.FileChooser on
// the session bus) behind FileChooserPortal. Each Run opens the dialog through
// OpenFile or SaveFile and waits, in a main loop of its own on the calling
// thread, for the portal's Response signal. No session bus, no portal, a
// failed call or a portal that leaves the bus while the dialog is open give
// Unavailable (the first three) or Ended (the last).

#include "framework/platform/FileChooserPortal.h"

namespace zk::platform {

class GDBusFileChooserPortal : public FileChooserPortal {
 public:
  FileChooserAnswer Run(const FileChooserRequest& request) override;
};

}  // namespace zk::platform
