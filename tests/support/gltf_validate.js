// Validates glTF files with the Khronos validator in one node process.
// Usage: node gltf_validate.js VALIDATOR_DIR FILE...
// Prints one line per file: "<errors> <warnings> <file>", then one indented line per
// error or warning ("  CODE pointer: message"). Exits 2 when the validator is missing.
'use strict';
const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require(path.join(process.argv[2], 'node_modules', 'gltf-validator'));
} catch (e) {
  console.error('gltf-validator not found under ' + process.argv[2] + ': run scripts/install-deps');
  process.exit(2);
}

(async () => {
  for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 20,
    });
    const issues = report.issues;
    console.log(`${issues.numErrors} ${issues.numWarnings} ${file}`);
    for (const m of issues.messages) {
      if (m.severity <= 1) console.log(`  ${m.code} ${m.pointer || ''}: ${m.message}`);
    }
  }
})().catch((e) => {
  console.error(String(e));
  process.exit(1);
});
