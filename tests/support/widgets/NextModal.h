// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// For widget tests that drive a modal dialog the code under test runs itself (exec()):
// calls `act` with the modal window that is up next, from the event loop that runs it.
// UI thread only; call it before the code that opens the dialog.

#include <functional>

class QWidget;

void onNextModal(std::function<void(QWidget*)> act);
