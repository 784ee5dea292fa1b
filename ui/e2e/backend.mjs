// A scripted stand-in for the native side of the command bridge. It keeps
// the settings file, the credential store and each store's profile and bulk
// operations in Node, so they outlive page reloads, and records every call.
// Like the shell, it holds a plan's lines for the page when the message asks
// (holdLines), answers their address in their place, and puts them back where
// a message names such an address (heldArgs): calls are recorded with the
// lines, as the command sees them.

export const TOKEN_401 = 'Invalid Admin API access token. Please check your token.';

const clone = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

export function storeDetails(domain, over = {}) {
  return {
    id: domain,
    name: over.name ?? domain.split('.')[0],
    domain,
    primaryDomain: null,
    plan: 'Basic',
    products: '1,204',
    variants: '3,318',
    currency: 'EUR',
    token: '',
    description: null,
    ownerName: null,
    ...over,
  };
}

export function bulkOp(n, over = {}) {
  return {
    id: `gid://shopify/BulkOperation/${n}`,
    type: 'Export',
    name: `Bulk Operation #${n}`,
    status: 'Completed',
    count: '10 objects',
    createdAt: new Date(Date.UTC(2026, 0, 1, 0, n)).toISOString(),
    resultUrl: null,
    ...over,
  };
}

export class FakeBackend {
  constructor() {
    this.file = {}; // "stores.json" as last saved
    this.live = {}; // the plugin's in-memory copy
    this.tokens = {};
    this.shops = new Map(); // domain -> { details, token, ops, scopes }
    this.calls = [];
    this.notifications = [];
    this.permission = true;
    this.overrides = new Map();
    this.gates = [];
    this.nextOp = 100;
    this.unknown = []; // names posted that no native command answers
    this.heldLines = new Map(); // address -> lines the page has not let go of
    this.linesHeld = 0;
    this.lastHeld = []; // the addresses of the latest plan answered with its lines held
  }

  /** A plan answered with each part's lines replaced by the address where they are held. */
  holdLinesOf(plan) {
    if (plan === null || typeof plan !== 'object') return plan;
    const out = { ...plan };
    this.lastHeld = [];
    for (const [key, part] of Object.entries(plan)) {
      if (part === null || typeof part !== 'object' || typeof part.jsonl !== 'string') continue;
      const address = `velmorada://app/_lines/${(++this.linesHeld).toString(16).padStart(32, '0')}`;
      this.heldLines.set(address, part.jsonl);
      this.lastHeld.push(address);
      out[key] = { ...part, jsonl: address };
    }
    return out;
  }

  /** The page's requests at an address of held lines: a GET of lines by number, a DELETE. */
  linesRequest(url, method) {
    const [address, query = ''] = url.split('?');
    const lines = this.heldLines.get(address);
    if (lines === undefined) return { status: 404, body: '' };
    if (method === 'DELETE') {
      this.heldLines.delete(address);
      return { status: 200, body: '' };
    }
    const split = lines.split('\n');
    const numbers = query.replace(/^n=/, '').split(',').map(Number);
    return { status: 200, body: JSON.stringify(numbers.map((n) => split[n - 1] ?? null)) };
  }

  /** Seeds a connected store: a record in the file, its token and its shop. */
  addShop(domain, { token = `tok-${domain}`, details = {}, ops = [], scopes = ['read_products'], record = true } = {}) {
    const d = storeDetails(domain, details);
    this.shops.set(domain, { details: d, token, ops, scopes });
    if (record) {
      const stores = this.file.stores ?? [];
      const { token: _t, ...rest } = d;
      stores.push({ ...rest, initials: d.name.slice(0, 1).toUpperCase(), grad: ['hsl(1 1% 1%)', 'hsl(2 2% 2%)'] });
      this.file.stores = stores;
      this.tokens[domain] = token;
    }
    this.live = clone(this.file);
    return this.shops.get(domain);
  }

  setFile(obj) {
    this.file = clone(obj);
    this.live = clone(obj);
  }

  /** Replaces a command's answer: fn(args) returns the value or throws the error text. */
  override(cmd, fn) {
    this.overrides.set(cmd, fn);
  }

  /**
   * Holds back the next call of cmd whose args match until release() is
   * called; the answer is computed at release (or given to release).
   */
  gate(cmd, match = () => true) {
    let arrivedResolve;
    const g = { cmd, match, used: false };
    g.arrived = new Promise((r) => (arrivedResolve = r));
    g.onArrive = (args) => arrivedResolve(args);
    g.released = new Promise((r) => (g.release = (answer) => r(answer)));
    this.gates.push(g);
    return g;
  }

  callsOf(cmd) {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  async handle(message) {
    const { cmd, args, holdLines, heldArgs } = JSON.parse(message);
    for (const name of heldArgs ?? []) {
      const lines = this.heldLines.get(args[name]);
      if (lines === undefined)
        return JSON.stringify({
          ok: false,
          error: "the plan's lines are no longer held for this page: build the plan again",
        });
      args[name] = lines;
    }
    this.calls.push({ cmd, args: clone(args) });
    const gate = this.gates.find((g) => !g.used && g.cmd === cmd && g.match(args));
    if (gate) {
      gate.used = true;
      gate.onArrive(args);
      const answer = await gate.released;
      if (answer !== undefined) return JSON.stringify(answer);
    }
    try {
      const value = this.overrides.has(cmd) ? await this.overrides.get(cmd)(args) : this.run(cmd, args);
      return JSON.stringify({ ok: true, value: (holdLines ? this.holdLinesOf(value) : value) ?? null });
    } catch (e) {
      return JSON.stringify({ ok: false, error: typeof e === 'string' ? e : String(e?.message ?? e) });
    }
  }

  shopFor(args) {
    const shop = this.shops.get(args.domain);
    if (!shop) throw `Invalid store domain (hostname not found): '${args.domain}'. Please check the domain name.`;
    if (args.token !== shop.token) throw TOKEN_401;
    return shop;
  }

  run(cmd, args) {
    switch (cmd) {
      case 'plugin:store|load':
        return 7;
      case 'plugin:store|get':
        return clone(this.live[args.key]) ?? null;
      case 'plugin:store|set':
        this.live[args.key] = clone(args.value);
        return null;
      case 'plugin:store|delete': {
        const had = args.key in this.live;
        delete this.live[args.key];
        return had;
      }
      case 'plugin:store|save':
        this.file = clone(this.live);
        return null;
      case 'load_all_tokens':
        return { ...this.tokens };
      case 'save_token':
        this.tokens[args.storeId] = args.token;
        return null;
      case 'delete_token':
        delete this.tokens[args.storeId];
        return null;
      case 'verify_store': {
        const shop = this.shopFor(args);
        return { ...shop.details, token: args.token };
      }
      case 'get_bulk_operations':
        return clone(this.shopFor(args).ops);
      case 'get_access_scopes':
        return [...this.shopFor(args).scopes].sort();
      case 'start_bulk_import': {
        const shop = this.shopFor(args);
        const n = this.nextOp++;
        const op = bulkOp(n, { type: 'Import', status: 'Created', count: '—', meta: args.meta ?? undefined });
        if (!args.meta) delete op.meta;
        shop.ops.unshift(op);
        return clone(op);
      }
      case 'inspect_bulk_result':
        return { totalLines: 1, successCount: 1, errorCount: 0, unparseableCount: 0, firstErrors: [] };
      case 'cancel_connect':
        return null;
      case 'plugin:notification|is_permission_granted':
        return this.permission;
      case 'plugin:notification|request_permission':
        return this.permission ? 'granted' : 'denied';
      case 'plugin:notification|notify':
        this.notifications.push({ title: args.options.title, body: args.options.body });
        return null;
      default:
        this.unknown.push(cmd);
        throw `Unknown command ${cmd}`;
    }
  }
}

/**
 * The page side: the bridge handler with reply, and the page's Notification
 * object mapped onto the notification plugin as the shell's injected script
 * does.
 */
export function pageInitScript() {
  const post = (cmd, args) => window.__velmoradaBridge(JSON.stringify({ cmd, args }));
  window.webkit = { messageHandlers: { velmorada: { postMessage: (message) => window.__velmoradaBridge(message) } } };
  // The shell's addresses of held lines, answered by the backend.
  const pageFetch = window.fetch.bind(window);
  window.fetch = async (input, init = {}) => {
    const url = typeof input === 'string' ? input : input.url;
    if (!url.startsWith('velmorada://app/_lines/')) return pageFetch(input, init);
    const { status, body } = await window.__velmoradaLines(url, init.method ?? 'GET');
    if (status !== 200) throw new TypeError('Load failed');
    return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
  };
  class ShellNotification {
    static get permission() {
      return 'default';
    }
    static async requestPermission() {
      return JSON.parse(await post('plugin:notification|request_permission', {})).value;
    }
    constructor(title, options = {}) {
      void post('plugin:notification|notify', { options: { title, body: options.body ?? '' } });
    }
  }
  Object.defineProperty(window, 'Notification', { value: ShellNotification, configurable: true, writable: true });
}
