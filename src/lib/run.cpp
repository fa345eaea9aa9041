#include "lib/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "lib/app_context.h"
#include "lib/mail_link_routing.h"
#include "lib/main_window.h"
#include "lib/pending_mailto.h"
#include "shell/app.h"

namespace zelto {

void run() {
  auto builder = shell::Builder::default_settings();
  builder.plugin(shell::OpenerModule{});
  builder.manage(std::make_unique<PendingMailto>());
  builder.setup(setup_main_window);
  shell::AppContext context = build_app_context(shell::AssetTable{});

  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "Zelto не запустилась: %s\n", app.error().message.c_str());
    std::exit(101);
  }
  (*app)->run(handle_run_event);
  std::abort();  // run() ends the process itself; getting here is a defect of the shell
}

}  // namespace zelto
