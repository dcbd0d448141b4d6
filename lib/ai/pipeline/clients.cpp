#include "pipeline/clients.h"

#include "core/log.h"

namespace ai {

Client create_run_client(const ModelSettings& model) {
  return create_robust_llm(model, /*max_retries=*/1);
}

ThreadClient worker_clients(const ModelSettings& model) {
  return ThreadClient([model] {
    Client client = create_run_client(model);
    log::info("🔧 线程 {} 创建了独立的 LLM 实例", Thread::current_name());
    return client;
  });
}

Text report_no_client(const Error& error) {
  Text line = fmt("LLM初始化失败: {}", error);
  log::error.write(line);
  return line;
}

}  // namespace ai
