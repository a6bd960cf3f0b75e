// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Turns help file pages into the HTML the viewer shows. Links to other topics become
// anchors "topic:N"; everything from the file is escaped, so a help file can never
// inject markup of its own.
// Threads: any; pure functions.
#pragma once

#include <QString>

class HelpFile;
struct HelpTopic;

// The page of `topic`: its title as a heading and its body.
QString topicHtml(const HelpFile& file, const HelpTopic& topic);

// The contents page: the file's title, its contents text and a link to every topic.
QString contentsHtml(const HelpFile& file);

// A page with one message (a missing file, a missing topic).
QString messageHtml(const QString& message);

// The anchor of topic `context` ("topic:60") and back; -1 when `href` is none.
QString topicHref(int context);
int contextOfHref(const QString& href);
