#include "dboplog.h"

#include <cstdio>
#include <fstream>

#include "factorydb.h"

bool TDbOpLog::Begin(const TDbOperation& op, std::int64_t& id, std::string& error) {
  TDbStatement add(Db, "INSERT INTO operations(started, station, module, device, operation, "
                       "image, image_crc, product, operator) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "RETURNING id");
  add.Bind(1, static_cast<std::int64_t>(op.Started)).Bind(2, op.Station).Bind(3, op.Entry.Module);
  add.Bind(4, op.Entry.Device).Bind(5, op.Entry.Operation);
  if (op.Image.empty())
    add.BindNull(6);
  else
    add.Bind(6, op.Image);
  add.Bind(7, op.ImageCrc);
  if (op.Product.empty())
    add.BindNull(8);
  else
    add.Bind(8, op.Product);
  add.Bind(9, op.Operator);
  if (!add.Row(error)) {
    if (error.empty()) error = Db.LastError();
    return false;
  }
  id = add.Int(0);
  return true;
}

bool TDbOpLog::End(std::optional<std::int64_t> id, const TDbOperation& op, std::string& error) {
  std::int64_t row = 0;
  if (id)
    row = *id;
  else if (!Begin(op, row, error))
    return false;
  TDbStatement end(Db, "UPDATE operations SET ended = ?, module = ?, serial = ?, result = ?, "
                       "errors = ?, exit_code = ?, part_crc = ? WHERE id = ?");
  end.Bind(1, static_cast<std::int64_t>(op.Entry.Time)).Bind(2, op.Entry.Module);
  end.Bind(3, op.Entry.Serial).Bind(4, op.Entry.Result);
  end.Bind(5, static_cast<std::int64_t>(op.Entry.Errors));
  end.Bind(6, static_cast<std::int64_t>(op.Entry.Exit)).Bind(7, op.Entry.Crc).Bind(8, row);
  return end.Run(error);
}

bool TDbOpLog::Export(const std::string& path, std::size_t& rows, std::string& error) {
  // The CSV log's crc32 is of the range as it went to the part (part_crc);
  // the image file's own CRC is a column the CSV does not have.
  rows = 0;
  std::string text = TOpLog::Header;
  TDbStatement all(Db, "SELECT started, ended, module, device, operation, result, errors, "
                       "part_crc, serial, exit_code FROM operations ORDER BY id");
  while (all.Row(error)) {
    TOpLogEntry e;
    const bool ended = !all.IsNull(1);
    e.Time = static_cast<std::time_t>(all.Int(ended ? 1 : 0));
    e.Module = all.Text(2);
    e.Device = all.Text(3);
    e.Operation = all.Text(4);
    e.Result = all.IsNull(5) ? std::string("unfinished") : all.Text(5);
    e.Errors = static_cast<int>(all.Int(6));
    if (!all.IsNull(7)) e.Crc = static_cast<std::uint32_t>(all.Int(7));
    if (!all.IsNull(8)) e.Serial = static_cast<std::uint64_t>(all.Int(8));
    e.Exit = static_cast<int>(all.Int(9));
    std::string line = TOpLog::Line(e);
    // An operation without an end has no exit status to show.
    if (!ended) line = line.substr(0, line.rfind(',') + 1) + "\n";
    text += line;
    ++rows;
  }
  if (!error.empty()) return false;
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = "-o " + path + ": cannot be written";
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "-o " + path + ": cannot be written";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}
