// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The document, an empty command target that keeps its place on the route.
#pragma once

#include "CommandRouter.h"

// The document: it holds nothing and handles no command; it keeps its place on the route.
class CKesDoc : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};
