// server_load: many clients against one `wzdb serve` on loopback for a
// bounded time, a mix of queries and batch inserts, then a check that every
// row the server acknowledged is present exactly once.
//
//   server_load [--seconds 10] [--threads 16] [--batch 100] [--insert-share 25]
//               [--url http://127.0.0.1:PORT]   (default: start a server)
//
// Each thread keeps one connection and loops until the time is up: with the
// insert share (percent) it inserts a batch of rows whose names are unique
// to the thread and request, otherwise it queries a random box of the table
// with a filter and a limit. Prints requests per second, p50 and p99 latency
// per kind, failures, and the verdict; exits 1 when a row acknowledged by
// the server is missing or present twice.
#include <wz_server_process.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using t_Clock = std::chrono::steady_clock;

struct s_Options
{
  int seconds = 10;
  int threads = 16;
  int batch = 100;
  int insertShare = 25;
  std::string url;
};

struct s_Answer
{
  int status = 0;
  std::string body;
};

// One connection, kept alive across requests; reopened after a failure.
class c_Client
{
public:
  explicit c_Client(const std::string& url) : m_Uri(url) {}

  s_Answer Post(const std::string& path, const std::string& body, const char* type)
  {
    return Send("POST", path, body, type);
  }

  s_Answer Send(const char* method, const std::string& path, const std::string& body,
                const char* type)
  {
    s_Answer answer;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
      try
      {
        if (!m_Session)
        {
          m_Session = std::make_unique<Poco::Net::HTTPClientSession>(m_Uri.getHost(),
                                                                     m_Uri.getPort());
          m_Session->setTimeout(Poco::Timespan(60, 0));
          m_Session->setKeepAlive(true);
        }
        Poco::Net::HTTPRequest request(method, m_Uri.getPath() + path,
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentType(type);
        request.setContentLength64(static_cast<Poco::Int64>(body.size()));
        request.setKeepAlive(true);
        m_Session->sendRequest(request) << body;
        Poco::Net::HTTPResponse response;
        std::istream& in = m_Session->receiveResponse(response);
        std::ostringstream text;
        Poco::StreamCopier::copyStream(in, text);
        answer.status = response.getStatus();
        answer.body = text.str();
        return answer;
      }
      catch (const Poco::Exception& e)
      {
        m_Session.reset();
        answer.status = 0;
        answer.body = e.displayText();
        // A kept-alive connection the server closed: one retry on a fresh
        // one, but only for a query (an insert may have been done).
        if (std::strcmp(type, "application/json") != 0)
          break;
      }
    }
    return answer;
  }

private:
  Poco::URI m_Uri;
  std::unique_ptr<Poco::Net::HTTPClientSession> m_Session;
};

// The rows of a row stream: the count, and the first column's texts when
// `texts` is given. False for a broken stream.
bool ReadRows(const std::string& bytes, uint64_t& count, std::vector<std::string>* texts)
{
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
  };
  if (bytes.size() < 9 || bytes.compare(0, 4, "WZRS") != 0)
    return false;
  size_t pos = 9 + u32(5);
  count = 0;
  // Every stream read here has one text column.
  while (pos < bytes.size())
  {
    const char tag = bytes[pos++];
    if (tag == 'E')
      return pos + 8 == bytes.size();
    if (tag != 'R' || pos + 1 > bytes.size())
      return false;
    const bool null = bytes[pos++] & 1;
    if (!null)
    {
      if (pos + 4 > bytes.size())
        return false;
      const uint32_t n = u32(pos);
      pos += 4;
      if (pos + n > bytes.size())
        return false;
      if (texts)
        texts->emplace_back(bytes, pos, n);
      pos += n;
    }
    ++count;
  }
  return false;
}

struct s_ThreadResult
{
  std::vector<double> queryMs;
  std::vector<double> insertMs;
  std::vector<std::string> acknowledged;
  int failures = 0;
  std::string firstFailure;
};

double Percentile(std::vector<double> values, double p)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void Worker(int id, const s_Options& options, t_Clock::time_point end, s_ThreadResult& result)
{
  c_Client client(options.url);
  std::mt19937 random(static_cast<unsigned>(id * 7919 + 1));
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
  int sequence = 0;
  std::string xml;
  while (t_Clock::now() < end)
  {
    const auto started = t_Clock::now();
    if (percent(random) < options.insertShare)
    {
      std::vector<std::string> names;
      xml = "<fbatch><fp><n>NAME</n><n>VALUE</n><n>GEOMETRY</n></fp><fvalues>";
      for (int i = 0; i < options.batch; ++i)
      {
        names.push_back("t" + std::to_string(id) + "-" + std::to_string(sequence) + "-" +
                        std::to_string(i));
        char point[96];
        std::snprintf(point, sizeof point, "POINT (%.6f %.6f)", coordinate(random),
                      coordinate(random));
        xml += "<fv><v>" + names.back() + "</v><v>" + std::to_string(i) + "</v><v>" + point +
               "</v></fv>";
      }
      xml += "</fvalues></fbatch>";
      ++sequence;
      s_Answer a = client.Post("/tables/load/insert", xml, "application/xml");
      if (a.status == 200)
      {
        result.acknowledged.insert(result.acknowledged.end(), names.begin(), names.end());
        result.insertMs.push_back(
            std::chrono::duration<double, std::milli>(t_Clock::now() - started).count());
      }
      else if (result.failures++ == 0)
      {
        result.firstFailure = "insert: " + std::to_string(a.status) + " " + a.body.substr(0, 200);
      }
    }
    else
    {
      const double x = coordinate(random), y = coordinate(random);
      char json[256];
      std::snprintf(json, sizeof json,
                    "{\"envelope\":[%.3f,%.3f,%.3f,%.3f],\"filter\":\"VALUE < %d\","
                    "\"columns\":\"NAME\",\"orderBy\":\"NAME\",\"limit\":100}",
                    x, y, x + 100, y + 100, options.batch / 2);
      s_Answer a = client.Post("/tables/load/query", json, "application/json");
      uint64_t rows = 0;
      if (a.status == 200 && ReadRows(a.body, rows, nullptr))
      {
        result.queryMs.push_back(
            std::chrono::duration<double, std::milli>(t_Clock::now() - started).count());
      }
      else if (result.failures++ == 0)
      {
        result.firstFailure = "query: " + std::to_string(a.status) + " " + a.body.substr(0, 200);
      }
    }
  }
}

int Usage()
{
  std::fprintf(stderr, "usage: server_load [--seconds N] [--threads N] [--batch N] "
                       "[--insert-share PERCENT] [--url URL]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv)
{
  std::signal(SIGPIPE, SIG_IGN);
  s_Options options;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (i + 1 >= argc)
      return Usage();
    const char* value = argv[++i];
    if (arg == "--seconds")
      options.seconds = std::max(1, std::atoi(value));
    else if (arg == "--threads")
      options.threads = std::max(1, std::atoi(value));
    else if (arg == "--batch")
      options.batch = std::max(1, std::atoi(value));
    else if (arg == "--insert-share")
      options.insertShare = std::clamp(std::atoi(value), 0, 100);
    else if (arg == "--url")
      options.url = value;
    else
      return Usage();
  }

  wztest::c_WzServerProcess server;
  if (options.url.empty())
  {
    if (!server.Start({"--threads", std::to_string(options.threads)}))
    {
      std::fprintf(stderr, "server_load: %s\n", server.Failure().c_str());
      return 1;
    }
    options.url = server.Url();
  }
  {
    // A kept-alive connection holds a server thread while it waits: this one
    // is closed before the clients start.
    c_Client admin(options.url);
    // A table left by an earlier run against the same server goes first.
    admin.Send("DELETE", "/admin/tables/load", "", "application/json");
    s_Answer created = admin.Post(
        "/admin/tables",
        R"j({"name":"load","columns":[{"name":"FID","type":9,"autoGenerated":true,"readOnly":true},
             {"name":"NAME","type":11},{"name":"VALUE","type":9},{"name":"GEOMETRY","type":14}],
           "identity":["FID"]})j",
        "application/json");
    if (created.status != 201)
    {
      std::fprintf(stderr, "server_load: cannot create the table: %d %s\n", created.status,
                   created.body.c_str());
      return 1;
    }
  }
  std::printf("server_load: %d threads, %d s, batches of %d rows, %d%% inserts, %s\n",
              options.threads, options.seconds, options.batch, options.insertShare,
              options.url.c_str());
  std::vector<s_ThreadResult> results(static_cast<size_t>(options.threads));
  std::vector<std::thread> threads;
  const auto started = t_Clock::now();
  const auto end = started + std::chrono::seconds(options.seconds);
  for (int t = 0; t < options.threads; ++t)
    threads.emplace_back(Worker, t, std::cref(options), end, std::ref(results[t]));
  for (std::thread& t : threads)
    t.join();
  const double elapsed = std::chrono::duration<double>(t_Clock::now() - started).count();

  std::vector<double> queries, inserts;
  std::map<std::string, int> expected;
  int failures = 0;
  std::string firstFailure;
  for (const s_ThreadResult& r : results)
  {
    queries.insert(queries.end(), r.queryMs.begin(), r.queryMs.end());
    inserts.insert(inserts.end(), r.insertMs.begin(), r.insertMs.end());
    for (const std::string& name : r.acknowledged)
      ++expected[name];
    failures += r.failures;
    if (firstFailure.empty())
      firstFailure = r.firstFailure;
  }
  const size_t requests = queries.size() + inserts.size();
  std::printf("requests       %zu in %.1f s: %.0f per second\n", requests, elapsed,
              static_cast<double>(requests) / elapsed);
  std::printf("queries        %zu   p50 %.2f ms   p99 %.2f ms\n", queries.size(),
              Percentile(queries, 0.5), Percentile(queries, 0.99));
  std::printf("batch inserts  %zu   p50 %.2f ms   p99 %.2f ms   (%zu rows acknowledged)\n",
              inserts.size(), Percentile(inserts, 0.5), Percentile(inserts, 0.99),
              expected.size());
  std::printf("failures       %d%s%s\n", failures, firstFailure.empty() ? "" : "   first: ",
              firstFailure.c_str());

  // Every acknowledged row once: all names of the table, counted.
  c_Client checker(options.url);
  s_Answer all =
      checker.Post("/tables/load/query", "{\"columns\":\"NAME\"}", "application/json");
  std::vector<std::string> names;
  uint64_t count = 0;
  if (all.status != 200 || !ReadRows(all.body, count, &names))
  {
    std::printf("verdict        FAILED: the table cannot be read (%d)\n", all.status);
    return 1;
  }
  std::map<std::string, int> present;
  for (const std::string& name : names)
    ++present[name];
  size_t missing = 0, doubled = 0, unexpected = 0;
  for (const auto& e : expected)
  {
    auto it = present.find(e.first);
    if (it == present.end())
      ++missing;
    else if (it->second != 1 || e.second != 1)
      ++doubled;
  }
  for (const auto& p : present)
    if (!expected.count(p.first))
      ++unexpected;
  std::printf("table          %llu rows: %zu acknowledged rows missing, %zu present more than "
              "once, %zu not acknowledged\n",
              static_cast<unsigned long long>(count), missing, doubled, unexpected);
  const bool ok = missing == 0 && doubled == 0;
  std::printf("verdict        %s\n", ok ? "every acknowledged row present exactly once"
                                        : "FAILED: acknowledged rows lost or doubled");
  return ok ? 0 : 1;
}
