#include "llm/thread_client.h"

namespace ai {

ThreadClient::ThreadClient(std::function<Client()> create)
    : create_(std::move(create)), store_(import_from("threading", "local")()) {}

Client ThreadClient::get() const {
  if (auto kept = find_attribute(store_, "llm")) return Client(std::move(*kept));
  Client client = create_();
  store_.attr("llm") = client.object();
  return client;
}

bool ThreadClient::discard() const {
  auto kept = find_attribute(store_, "llm");
  if (!kept) return false;
  py::delattr(store_, "llm");
  Client(std::move(*kept)).force_close();
  return true;
}

}  // namespace ai
