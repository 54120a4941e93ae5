// Checks HAR files against the HAR 1.2 schema with har-validator (not ours):
//   node validate.js FILE...
// Prints "valid" for each good file, the schema's complaints otherwise, and
// exits with 1 when any file is not valid.
const fs = require("fs");
const validate = require("har-validator");

(async () => {
  let failed = false;
  for (const file of process.argv.slice(2)) {
    try {
      await validate.har(JSON.parse(fs.readFileSync(file, "utf8")));
      console.log(`${file}: valid`);
    } catch (e) {
      failed = true;
      console.log(`${file}: ${e.message} ${JSON.stringify(e.errors || [], null, 1)}`);
    }
  }
  process.exit(failed ? 1 : 0);
})();
