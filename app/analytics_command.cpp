/*
 * Turns the analytics event stores found in one or more data folders into a text report or an
 * export on standard output. The action and its options are checked before a folder is searched,
 * and the found stores are then handed on as one list, so several folders give one result. The
 * exit code is 2 for a wrong call and 1 when no store is found, a store error is thrown or the
 * output cannot be written. Messages go to standard error, so they do not mix with the output.
 */
#include "analytics_command.hpp"

#include <fstream>
#include <iostream>

#include "engine/application.hpp"
#include "platform/analytics/analytics_export.hpp"
#include "platform/analytics/analytics_report.hpp"
#include "platform/analytics/event_store.hpp"

namespace fl::app {

namespace {
int usage(const std::string& why) {
    std::cerr << "fareline analytics: " << why
              << " (usage: fareline analytics report [--data-dir DIR]... [--html FILE] | "
                 "export [--data-dir DIR]...)\n";
    return 2;
}
}  // namespace

int run_analytics_command(const std::vector<std::string>& args) {
    if (args.empty()) return usage("missing action");
    const std::string& verb = args[0];
    if (verb != "report" && verb != "export") return usage("unknown action '" + verb + "'");
    std::vector<std::string> dirs;
    std::string html;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) return usage("--data-dir needs a folder");
            dirs.push_back(args[++i]);
        } else if (args[i] == "--html" && verb == "report") {
            if (i + 1 >= args.size()) return usage("--html needs a file");
            html = args[++i];
        } else {
            return usage("unknown option '" + args[i] + "'");
        }
    }
    if (dirs.empty()) dirs.push_back(Application::default_data_dir());
    std::string error;
    const std::vector<std::string> stores = AnalyticsReport::find_stores(dirs, error);
    if (stores.empty()) {
        std::cerr << "fareline analytics: " << error << "\n";
        return 1;
    }
    try {
        if (verb == "export") {
            AnalyticsExport::write(stores, std::cout);
            std::cout.flush();
            // The stream may hold text back until the flush, so a failed write to a file or pipe
            // can show up only after it.
            if (!std::cout) {
                std::cerr << "fareline analytics: cannot write the export\n";
                return 1;
            }
            return 0;
        }
        const AnalyticsReport report = AnalyticsReport::read(stores);
        report.write_text(std::cout);
        if (!html.empty()) {
            std::ofstream page(html, std::ios::binary | std::ios::trunc);
            if (page) report.write_html(page);
            page.close();
            // One check after the close covers a file that did not open, a failed write and
            // buffered bytes that could not be written while closing. The text report is already
            // out by then.
            if (!page) {
                std::cerr << "fareline analytics: cannot write " << html << "\n";
                return 1;
            }
        }
        return 0;
    } catch (const EventStoreError& e) {
        std::cerr << "fareline analytics: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace fl::app
