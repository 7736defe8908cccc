// A height-balanced search tree over nodes that carry their own links:
// {left, right, tag} members and a key that treeKey(node) answers. Nodes are
// only ever relinked, never copied into each other, so a pointer into a
// node's payload stays good for as long as that node is in the tree.
#pragma once

namespace uic::tree {

template <class Key>
int compareKeys(const Key& a, const Key& b) { return a < b ? -1 : b < a ? 1 : 0; }

template <class Node>
int balance(const Node* n) { return n->tag == 'L' ? -1 : n->tag == 'R' ? 1 : 0; }
template <class Node>
void setBalance(Node* n, int b) { n->tag = b < 0 ? 'L' : b > 0 ? 'R' : 'B'; }


// The subtree at n is two higher on the left. Answers whether its height
// dropped by the rotation (always after an insertion; after a deletion not
// when the left child was balanced).
template <class Node>
bool rotateFromLeft(Node*& n) {
    Node* l = n->left;
    if (balance(l) <= 0) {
        const bool lowered = balance(l) < 0;
        n->left = l->right;
        l->right = n;
        setBalance(n, lowered ? 0 : -1);
        setBalance(l, lowered ? 0 : 1);
        n = l;
        return lowered;
    }
    Node* m = l->right;
    l->right = m->left;
    n->left = m->right;
    m->left = l;
    m->right = n;
    setBalance(n, balance(m) < 0 ? 1 : 0);
    setBalance(l, balance(m) > 0 ? -1 : 0);
    setBalance(m, 0);
    n = m;
    return true;
}

template <class Node>
bool rotateFromRight(Node*& n) {
    Node* r = n->right;
    if (balance(r) >= 0) {
        const bool lowered = balance(r) > 0;
        n->right = r->left;
        r->left = n;
        setBalance(n, lowered ? 0 : 1);
        setBalance(r, lowered ? 0 : -1);
        n = r;
        return lowered;
    }
    Node* m = r->left;
    r->left = m->right;
    n->right = m->left;
    m->right = r;
    m->left = n;
    setBalance(n, balance(m) > 0 ? -1 : 0);
    setBalance(r, balance(m) < 0 ? 1 : 0);
    setBalance(m, 0);
    n = m;
    return true;
}

// One side of n grew (side -1 left, +1 right); answers whether n grew.
template <class Node>
bool sideGrew(Node*& n, int side) {
    const int b = balance(n) + side;
    if (b == 0) {
        setBalance(n, 0);
        return false;
    }
    if (b == side) {
        setBalance(n, b);
        return true;
    }
    side < 0 ? rotateFromLeft(n) : rotateFromRight(n);
    return false;
}

// One side of n shrank; answers whether n shrank.
template <class Node>
bool sideShrank(Node*& n, int side) {
    const int b = balance(n) - side;
    if (b == 0) {
        setBalance(n, 0);
        return true;
    }
    if (b == -side) {
        setBalance(n, b);
        return false;
    }
    return side < 0 ? rotateFromRight(n) : rotateFromLeft(n);
}

// False for a duplicate id; grew tells whether the subtree grew.
template <class Node>
bool insert(Node*& n, Node* fresh, bool& grew) {
    if (n == nullptr) {
        n = fresh;
        grew = true;
        return true;
    }
    const int c = compareKeys(treeKey(*fresh), treeKey(*n));
    if (c == 0) return false;
    Node*& child = c < 0 ? n->left : n->right;
    if (!insert(child, fresh, grew)) return false;
    if (grew) grew = sideGrew(n, c);
    return true;
}

template <class Node>
Node* detachSmallest(Node*& n, bool& shrank) {
    if (n->left == nullptr) {
        Node* smallest = n;
        n = n->right;
        shrank = true;
        return smallest;
    }
    Node* smallest = detachSmallest(n->left, shrank);
    if (shrank) shrank = sideShrank(n, -1);
    return smallest;
}

// Unlinks the node holding id and answers it (null when there is none).
template <class Node, class Key>
Node* remove(Node*& n, const Key& id, bool& shrank) {
    if (n == nullptr) return nullptr;
    const int c = compareKeys(id, treeKey(*n));
    if (c != 0) {
        Node* found = remove(c < 0 ? n->left : n->right, id, shrank);
        if (shrank) shrank = sideShrank(n, c);
        return found;
    }
    Node* found = n;
    if (n->left == nullptr || n->right == nullptr) {
        n = n->left ? n->left : n->right;
        shrank = true;
        return found;
    }
    Node* successor = detachSmallest(found->right, shrank);
    successor->left = found->left;
    successor->right = found->right;
    successor->tag = found->tag;
    n = successor;
    if (shrank) shrank = sideShrank(n, 1);
    return found;
}


template <class Node, class Key>
Node* find(Node* n, const Key& key) {
    while (n != nullptr) {
        const int c = compareKeys(key, treeKey(*n));
        if (c == 0) return n;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

}  // namespace uic::tree
