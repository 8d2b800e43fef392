// The automation road end to end, with MCP clients nobody here wrote: the
// official TypeScript SDK's Client over its stdio transport, and the inspector's
// command line as a second client. Each runs "montra mcp" (the test build that
// carries the small test tool table), which forwards tool calls over the
// private peer link to a test host serving the same table through the real
// automation host.
//
// VU_BUILD_DIR names the build folder (default: build/asan at the top of the repository).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = process.env.VU_BUILD_DIR ?? path.join(here, '..', '..', 'build', 'asan');
const montra = path.join(buildDir, 'e2e', 'montra');
const hostProgram = path.join(buildDir, 'e2e', 'vu_test_automation_host');

let root;
let env;
let host;
let client;

// The environment both programs share: one data folder, so the bridge finds the host's session file.
function sharedEnv() {
  return {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: process.env.HOME ?? root,
    VEDIRUDEDEZ_DATA_DIR: path.join(root, 'data'),
    XDG_RUNTIME_DIR: path.join(root, 'runtime'),
    ASAN_OPTIONS: 'detect_leaks=0',
  };
}

function startHost() {
  return new Promise((resolve, reject) => {
    const child = spawn(hostProgram, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    const timer = setTimeout(() => reject(new Error('the test host did not get ready within 30 s')), 30000);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) {
        clearTimeout(timer);
        assert.match(out, /^ready /);
        resolve(child);
      }
    });
    child.on('exit', (code) => reject(new Error(`the test host ended early with status ${code}`)));
  });
}

before(async () => {
  root = mkdtempSync(path.join(tmpdir(), 'vu-mcp-e2e-'));
  env = sharedEnv();
  host = await startHost();
  client = new Client({ name: 'vu-e2e', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: montra, args: ['mcp'], env, stderr: 'inherit' }));
});

after(async () => {
  await client?.close();
  host?.stdin.end();
  await new Promise((resolve) => (host && host.exitCode === null ? host.on('exit', resolve) : resolve()));
  rmSync(root, { recursive: true, force: true });
});

test('initialize names the server and its protocol', () => {
  assert.deepEqual(client.getServerVersion(), { name: 'vedirudedez', title: 'Vedir Udedez', version: '1.1.1.0' });
  assert.ok(client.getServerCapabilities().tools);
  assert.match(client.getInstructions(), /^Start with read-only discovery\./);
});

test('tools/list gives the carried table with object schemas and hints', async () => {
  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((t) => t.name),
    ['echo_clip', 'double_off_thread', 'import_prepared', 'render_deferred', 'always_fails'],
  );
  for (const tool of tools) assert.equal(tool.inputSchema.type, 'object');
  const echo = tools[0];
  assert.equal(echo.annotations.readOnlyHint, true);
  assert.deepEqual(echo.inputSchema.required, ['clip_id']);
});

test('one call per execution mode reaches the host and comes back', async () => {
  const inline = await client.callTool({ name: 'echo_clip', arguments: { clip_id: 3, mode: 'ripple' } });
  assert.equal(inline.isError, false);
  assert.deepEqual(inline.structuredContent, { echo: { clip_id: 3, mode: 'ripple' } });
  assert.equal(inline.content[0].type, 'text');
  assert.deepEqual(JSON.parse(inline.content[0].text), inline.structuredContent);

  const offThread = await client.callTool({ name: 'double_off_thread', arguments: { n: 21 } });
  assert.deepEqual(offThread.structuredContent, { n: 42 });
  const prepared = await client.callTool({ name: 'import_prepared', arguments: { n: 5 } });
  assert.deepEqual(prepared.structuredContent, { n: 6 });
  const deferred = await client.callTool({ name: 'render_deferred', arguments: { n: 7 } });
  assert.deepEqual(deferred.structuredContent, { n: 7 });
});

test('a failing tool is a result with isError, not a protocol error', async () => {
  const failed = await client.callTool({ name: 'always_fails', arguments: {} });
  assert.equal(failed.isError, true);
  assert.equal(failed.content[0].text, 'edit_rejected: the clip is on a locked track');
  assert.deepEqual(failed.structuredContent, { error: { code: 'edit_rejected', message: 'the clip is on a locked track' } });
});

test('arguments the schema refuses are refused before the host sees them', async () => {
  await assert.rejects(client.callTool({ name: 'echo_clip', arguments: { clip_id: 'three' } }), (error) => {
    assert.equal(error.code, -32602);
    assert.match(error.message, /echo_clip: `clip_id` takes a whole number, and got text\./);
    return true;
  });
});

test('a deferred call that never finishes answers with a time-out', async () => {
  const late = await client.callTool({ name: 'render_deferred', arguments: { n: 0 } });
  assert.equal(late.isError, true);
  assert.equal(late.structuredContent.error.code, 'timeout');
  assert.equal(late.structuredContent.error.message, 'render_deferred did not finish inside the automation deadline');
});

test('the inspector command line lists the same tools as a second client', async () => {
  const cli = path.join(here, 'node_modules', '@modelcontextprotocol', 'inspector', 'cli', 'build', 'index.js');
  const { stdout } = await promisify(execFile)(process.execPath, [cli, montra, 'mcp', '--method', 'tools/list'], {
    env,
    timeout: 60000,
  });
  const listed = JSON.parse(stdout);
  assert.deepEqual(
    listed.tools.map((t) => t.name),
    ['echo_clip', 'double_off_thread', 'import_prepared', 'render_deferred', 'always_fails'],
  );
});
