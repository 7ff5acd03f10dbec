// Saving the repair log, with and without the system information report.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "DragEdit.h"
#include "GuiTestSupport.h"
#include "TextFormat.h"

namespace {

class SaveLogTest : public ::testing::Test, public FormFixture {
 protected:
  // Fills the log with a repair run's lines.
  QStringList RunRepair() {
    form->chkOpenFixed->setChecked(false);
    form->txtSrcFile->setText(Path("in.pdf"));
    form->btnRepairClick();
    return LogLines(*form);
  }

  QStringList SaveLog(bool includeSysInfo) {
    dialogs.fileChoice = Path("run.log");
    dialogs.sysInfoChoice = includeSysInfo;
    form->btnSaveLog->click();
    const QByteArray bytes = ReadFile("run.log");
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    lines.removeLast();  // after the last line's end
    return lines;
  }
  // What a system tool writes, without its line end.
  static QString Run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(10'000)) << program.toStdString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
  }
};

}  // namespace

TEST_F(SaveLogTest, WithoutTheReportTheFileIsExactlyTheLog) {
  const QStringList log = RunRepair();
  ASSERT_GT(log.size(), 10);
  EXPECT_EQ(SaveLog(false), log);
  EXPECT_EQ(ReadFile("run.log"), (log.join("\r\n") + "\r\n").toUtf8());
  ASSERT_EQ(dialogs.fileDialogsShown.size(), 1u);
  EXPECT_EQ(dialogs.fileDialogsShown[0].filter, "日志文件 (*.log)|*.log");
  EXPECT_EQ(dialogs.fileDialogsShown[0].defaultExtension, "log");
}

TEST_F(SaveLogTest, WithTheReportTheLogFollowsTheSettingsSection) {
  const QStringList log = RunRepair();
  const QStringList lines = SaveLog(true);
  ASSERT_GT(lines.size(), 30);
  EXPECT_EQ(lines[0], kSeparator);
  EXPECT_EQ(lines[1], " 版本信息:");
  EXPECT_EQ(lines[2], "文件版本: 1.0.0.0");
  EXPECT_TRUE(lines[5].startsWith("操作系统: Linux ")) << lines[5].toStdString();
  EXPECT_TRUE(lines[6].startsWith("发行版: ")) << lines[6].toStdString();
  EXPECT_EQ(lines[10], kSeparator);
  EXPECT_EQ(lines[11], "系统目录: /usr/lib");
  // Every section in its place, each closed by a separator line.
  qsizetype at = 0;
  for (const QString header :
       {"内存状态:", "环境信息:", "文件系统信息:", "系统信息结束", "设置信息:", "设置信息结束"}) {
    const qsizetype found = lines.indexOf(header, at);
    ASSERT_GT(found, at) << header.toStdString();
    if (header != "设置信息:") {
      EXPECT_EQ(lines[found - 1], kSeparator);
    }
    at = found;
  }
  EXPECT_EQ(lines.mid(at - 7, 6),
            QStringList({"设置信息:", "完成后打开修复的文件(&O): 否", "输出的 PDF 文件版本(&V): 4",
                         "临时文件目录(&T): " + AppSettings::DefaultTempDir(),
                         "内部处理缓存大小(&B): 512", "深度修复（较慢）(&T): 是"}));
  EXPECT_EQ(lines[at + 1], kSeparator);
  EXPECT_EQ(lines.mid(at + 2), log);
}

TEST_F(SaveLogTest, AnEmptyLogWithoutTheReportGivesAnEmptyFile) {
  EXPECT_TRUE(SaveLog(false).isEmpty());
  EXPECT_TRUE(QFile::exists(Path("run.log")));
  EXPECT_TRUE(ReadFile("run.log").isEmpty());
}

TEST_F(SaveLogTest, UncheckingTheBoxSticksForTheRestOfTheRun) {
  form->btnSaveLog->click();  // cancelled, the box left as it was
  dialogs.sysInfoChoice = false;
  form->btnSaveLog->click();  // unchecked, then cancelled
  dialogs.sysInfoChoice.reset();
  dialogs.fileChoice = Path("run.log");
  form->btnSaveLog->click();
  EXPECT_EQ(dialogs.sysInfoShown, std::vector<bool>({true, true, false}));
  EXPECT_FALSE(form->SaveLogDialog.IncludeSysInfo());
  EXPECT_TRUE(ReadFile("run.log").isEmpty());
}

TEST_F(SaveLogTest, TheReportMasksValuesOfSecretLookingVariables) {
  const std::pair<const char*, const char*> variables[] = {
      {"TESSALY_API_TOKEN", "t0ken"}, {"db_password", "hunter2"}, {"SSH_AUTH_SOCK", "/run/agent"},
      {"TESSALY_PLAIN", "visible"}};
  for (const auto& [name, value] : variables) qputenv(name, value);
  const QStringList lines = SaveLog(true);
  for (const auto& [name, value] : variables) qunsetenv(name);
  EXPECT_TRUE(lines.contains("TESSALY_API_TOKEN=******"));
  EXPECT_TRUE(lines.contains("db_password=******"));
  EXPECT_TRUE(lines.contains("SSH_AUTH_SOCK=******"));
  EXPECT_TRUE(lines.contains("TESSALY_PLAIN=visible"));
  for (const char* secret : {"t0ken", "hunter2", "/run/agent"}) {
    EXPECT_FALSE(lines.join('\n').contains(secret)) << secret;
  }
}

// Credentials inside values: the password of any address, secret-named
// parameters, runs that look like keys, and whole addresses that carry a
// token. Each row: the variable, its value, the line the report writes.
TEST_F(SaveLogTest, TheReportMasksCredentialsInsideValues) {
  const struct {
    const char* name;
    const char* value;
    QString line;
  } table[] = {
      {"DATABASE_URL", "mysql://root:rootpw@h/db", "DATABASE_URL=mysql://root:******@h/db"},
      {"HTTPS_PROXY", "http://bob:proxypass@proxy:3128", "HTTPS_PROXY=http://bob:******@proxy:3128"},
      {"TESSALY_MIRRORS", "ftp://anon:mirr0r@ftp.example.org/pub https://example.org",
       "TESSALY_MIRRORS=ftp://anon:******@ftp.example.org/pub https://example.org"},
      {"SLACK_WEBHOOK_URL", "https://hooks.slack.com/services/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",
       "SLACK_WEBHOOK_URL=******"},
      {"TEAMS_WEBHOOK", "https://example.webhook.office.com/webhookb2/abcdefghijklmnop", "TEAMS_WEBHOOK=******"},
      {"SENTRY_DSN", "https://0123456789abcdef0123456789abcdef@o12.ingest.example.io/42", "SENTRY_DSN=******"},
      {"TESSALY_SEARCH_URL", "https://api.example.com/v1/search?q=pdf&api_key=s3cr3tValue", "TESSALY_SEARCH_URL=******"},
      {"TESSALY_CONNECTION", "Server=db;Uid=sa;Pwd=pa55word", "TESSALY_CONNECTION=Server=db;Uid=sa;Pwd=******"},
      {"TESSALY_BUILD_ID", "5f4dcc3b5aa765d61d8327deb882cf99", "TESSALY_BUILD_ID=******"},
      {"TESSALY_BLOB", "v2 wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY==", "TESSALY_BLOB=v2 ******"},
      // Addresses and paths without credentials are kept whole.
      {"HTTP_PROXY", "http://proxy.example.org:3128", "HTTP_PROXY=http://proxy.example.org:3128"},
      {"NO_PROXY", "localhost,127.0.0.1,.example.org", "NO_PROXY=localhost,127.0.0.1,.example.org"},
      {"TESSALY_DOCS_URL", "https://example.org/docs/manual.html", "TESSALY_DOCS_URL=https://example.org/docs/manual.html"},
      {"TESSALY_PLUGINS", "/usr/lib/x86_64-linux-gnu/qt6/plugins:/home/User/Documents/Projects2024",
       "TESSALY_PLUGINS=/usr/lib/x86_64-linux-gnu/qt6/plugins:/home/User/Documents/Projects2024"},
      {"TESSALY_BUS", "unix:path=/run/user/1000/bus", "TESSALY_BUS=unix:path=/run/user/1000/bus"},
  };
  for (const auto& row : table) qputenv(row.name, row.value);
  const QStringList lines = SaveLog(true);
  for (const auto& row : table) qunsetenv(row.name);
  for (const auto& row : table) EXPECT_TRUE(lines.contains(row.line)) << row.line.toStdString();
  const QString report = lines.join('\n');
  for (const char* secret : {"rootpw", "proxypass", "mirr0r", "Xh3kLq9Z", "abcdefghijklmnop", "0123456789abcdef",
                             "s3cr3tValue", "pa55word", "5f4dcc3b", "wJalrXUtnFEMI", "EXAMPLEKEY"}) {
    EXPECT_FALSE(report.contains(secret)) << secret;
  }
}

// What a Linux support person needs, each judged by the system's own tools:
// the distribution as a shell reads os-release, the kernel as uname names
// it, the desktop session, Qt, memory and swap as free counts them, and the
// file systems as df sees them. Nothing of Windows is left.
TEST_F(SaveLogTest, TheReportSpeaksOfLinux) {
  const QByteArray session = qgetenv("XDG_SESSION_TYPE");
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("XDG_SESSION_TYPE", "wayland");
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  const QStringList lines = SaveLog(true);
  qputenv("XDG_SESSION_TYPE", session);
  qputenv("XDG_CURRENT_DESKTOP", desktop);
  const QString report = lines.mid(0, lines.indexOf("系统信息结束")).join('\n');
  for (const char* windows : {"Windows", "分页文件", "虚拟内存", "驱动器信息"}) {
    EXPECT_FALSE(report.contains(windows)) << windows;
  }
  const QString distribution = Run("sh", {"-c", ". /etc/os-release 2>/dev/null || . /usr/lib/os-release; "
                                                "echo \"${PRETTY_NAME:-${NAME:-Linux} $VERSION}\""});
  const QStringList free = Run("free", {"-b"}).split('\n');
  ASSERT_GE(free.size(), 3);
  const auto total = [&free](int row) { return FormatByteCount(free[row].simplified().split(' ').at(1).toLongLong()); };
  const QString temp = QDir::tempPath().endsWith('/') ? QDir::tempPath() : QDir::tempPath() + '/';
  for (const QString& expected :
       {"发行版: " + distribution, "内核: " + Run("uname", {"-srvm"}), QString("桌面会话: Wayland，KDE"),
        "Qt 版本: " + QString(qVersion()) + "，平台插件: offscreen", QString("系统目录: /usr/lib"), "临时目录: " + temp,
        "合计物理内存: " + total(1) + " 字节", "合计交换空间: " + total(2) + " 字节"}) {
    EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();
  }
  const qsizetype memory = lines.indexOf("内存状态:");
  ASSERT_GT(memory, 0);
  EXPECT_EQ(lines.mid(memory + 1, 6).join('\n').count("字节"), 4);  // physical and swap, no address space
  EXPECT_EQ(lines[memory + 6], kSeparator);
  const QStringList root = Run("df", {"-B1", "--output=source,fstype,size", "/"}).split('\n').last().simplified().split(' ');
  ASSERT_EQ(root.size(), 3);
  const qsizetype fileSystems = lines.indexOf("文件系统信息:");
  ASSERT_GT(fileSystems, 0);
  const QString prefix = "/，" + root[0] + "，" + root[1] + "，";
  const QString size = "合计磁盘空间: " + FormatByteCount(root[2].toLongLong()) + " 字节，可用磁盘空间: ";
  EXPECT_TRUE(std::any_of(lines.begin() + fileSystems, lines.end(), [&](const QString& line) {
    return line.startsWith(prefix) && line.contains(size);
  })) << (prefix + size).toStdString();
}
