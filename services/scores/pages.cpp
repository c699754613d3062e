/*
 * Builds the HTML of the index, of a level's board and of a submitted run, as strings and without
 * touching the database. Each page function puts together a body from the data it is handed, then
 * passes it to page(), which adds the head, the styles and the heading. Text that comes with the
 * data goes through html_escape as it is put into the body, since page() cannot tell markup from
 * text afterwards. Numbers are written as they are.
 */
#include "pages.h"

#include "state/high_score_table.h"

namespace coilix::scores {

namespace {

constexpr std::string_view REPLAY_NOTE =
    "Every score here was reproduced by replay: the service played the submitted "
    "recording again from its run's clock and got exactly this score. A replay proves "
    "that the keys give the score, not who typed them. Download a recording and watch "
    "it with <code>coilix --script FILE</code>.";

// Escapes the title, which it uses twice, but inserts the body verbatim: the caller must have
// escaped any text in it.
std::string page(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           html_escape(title) +
           "</title><style>body{font-family:sans-serif;max-width:48em;margin:auto;padding:1em}"
           "table{border-collapse:collapse}td,th{padding:.2em .8em;text-align:right}"
           "td.name,th.name{text-align:left}</style></head><body>\n<h1>" +
           html_escape(title) + "</h1>\n" + body + "</body></html>\n";
}

std::string level_links() {
    std::string links = "<p>Levels:";
    // Levels count from 1 and the last one is included, so the links run from 1 to
    // HIGH_SCORE_LEVELS.
    for (int level = 1; level <= HIGH_SCORE_LEVELS; ++level) {
        links +=
            " <a href=\"/levels/" + std::to_string(level) + "\">" + std::to_string(level) + "</a>";
    }
    return links + "</p>\n";
}

// Submission 7 links to /recordings/7.txt and is saved as coilix-7.txt. The id is a number, so it
// needs no escaping inside the attributes.
std::string recording_link(std::int64_t submission_id) {
    const std::string id = std::to_string(submission_id);
    return "<a href=\"/recordings/" + id + ".txt\" download=\"coilix-" + id +
           ".txt\">recording</a>";
}

}  // namespace

// Works in one pass over the input, so the ampersand of a replacement is not itself escaped again.
// Both kinds of quotes are replaced, which lets the result stand in an attribute quoted either
// way. Call it once per text: a second call would escape the ampersands of the first.
std::string html_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Drops the part of a second and does not split off hours: 125999 ms is 125 s, shown as 2:05, and
// an hour is 60:00. The zero is added only for seconds below 10.
std::string game_length(std::int64_t game_ms) {
    const std::int64_t seconds = game_ms / 1000;
    const std::int64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string index_page() {
    return page("Coilix world high scores",
                level_links() + "<p>" + std::string(REPLAY_NOTE) + "</p>\n");
}

// Rows appear in the order of the board, with the rank each one carries; nothing is sorted or
// numbered here.
std::string level_page(int level, const std::vector<RankedEntry>& board) {
    std::string body = level_links() + "<p>" + std::string(REPLAY_NOTE) + "</p>\n";
    if (board.empty()) {
        body += "<p>No scores yet.</p>\n";
    } else {
        body +=
            "<table><tr><th>Rank</th><th class=\"name\">Name</th><th>Score</th>"
            "<th>Date</th><th>Game</th><th>Replay</th><th>Verified</th></tr>\n";
        for (const RankedEntry& row : board) {
            body += "<tr><td>" + std::to_string(row.rank) + "</td><td class=\"name\">" +
                    html_escape(row.entry.name) + "</td><td>" + std::to_string(row.entry.score) +
                    "</td><td>" + html_escape(row.date) + "</td><td>" + game_length(row.game_ms) +
                    "</td><td>" + recording_link(row.submission_id) +
                    "</td><td>reproduced by replay</td></tr>\n";
        }
        body += "</table>\n";
    }
    return page("Coilix high scores on level " + std::to_string(level), body);
}

// Queued and rejected have their own branches, and every other state is shown as accepted, so a
// new state needs a branch before the last one. Only the accepted page has the game's length, the
// recording's link and the note on replays.
std::string submission_page(const SubmissionStatus& status) {
    std::string body = level_links();
    const std::string rules = "the game's rules version " + std::to_string(status.rules);
    if (status.state == "queued") {
        body += "<p>Waiting for its replay by " + rules + ". Reload this page in a moment.</p>\n";
    } else if (status.state == "rejected") {
        body += "<p>Rejected by " + rules + ": " + html_escape(status.reason) + ".</p>\n";
    } else {
        body += "<p>Accepted by " + rules + ": " + html_escape(status.reason) + " (game " +
                game_length(status.game_ms) + ", " + recording_link(status.id) + ").</p>\n";
        // An accepted run may have no entries, and then a sentence stands in place of a table with
        // only its header.
        if (status.scores.empty()) {
            body += "<p>The run left no score in the table.</p>\n";
        } else {
            body +=
                "<table><tr><th>Level</th><th>Rank</th><th class=\"name\">Name</th>"
                "<th>Score</th></tr>\n";
            // One run can have entries on several levels, so each row names its level and links to
            // that level's board.
            for (const RankedEntry& row : status.scores) {
                const std::string level = std::to_string(row.entry.level);
                body += "<tr><td><a href=\"/levels/" + level + "\">" + level + "</a></td><td>" +
                        std::to_string(row.rank) + "</td><td class=\"name\">" +
                        html_escape(row.entry.name) + "</td><td>" +
                        std::to_string(row.entry.score) + "</td></tr>\n";
            }
            body += "</table>\n";
        }
        body += "<p>" + std::string(REPLAY_NOTE) + "</p>\n";
    }
    return page("Coilix ranked run " + std::to_string(status.id), body);
}

}  // namespace coilix::scores
